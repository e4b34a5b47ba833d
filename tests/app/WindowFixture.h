#pragma once

#include <memory>

#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "MainWindow.h"
#include "SimHidBus.h"

// One run of the real main window: its own temporary working directory (the
// log lands there) holding its ini path, an empty simulated HID bus, and the
// given command line after the program name.
class WindowFixture {
public:
    explicit WindowFixture(const QStringList& arguments = {}) : previousDir(QDir::currentPath())
    {
        SimHidBus::Instance().Reset();
        QDir::setCurrent(dir.path());
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("Kv_configurator")} + arguments,
                                              dir.filePath(QStringLiteral("Kv_configurator.ini")));
    }
    ~WindowFixture()
    {
        window.reset();
        QDir::setCurrent(previousDir);
    }
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // A widget of the form by its object name; a name the form lacks is a
    // broken test, not a failing one.
    template <typename T>
    T* Find(const char* name) const
    {
        T* object = window->findChild<T*>(QString::fromLatin1(name));
        if (object == nullptr)
            qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
        return object;
    }

    // Calls one of the window's private slots the way a connection would.
    bool Call(const char* slot, QGenericArgument argument = QGenericArgument()) const
    {
        return QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection, argument);
    }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;

private:
    QString previousDir;
};
