#pragma once

#include <memory>

#include <QDir>
#include <QHostAddress>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtGlobal>

#include "app/MainWindow.h"
#include "sim/SimHidBus.h"

// A UDP port that no socket holds at this moment. Asked for without address
// sharing, the system hands out no port that any other socket has bound,
// shared or not; a window's device search then has the port to itself.
inline quint16 FreeDiscoveryPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress))
        qFatal("no free UDP port: %s", qPrintable(socket.errorString()));
    return socket.localPort();
}

// One run of the real main window: its own temporary working directory (the
// log lands there) holding its ini path, an empty simulated HID bus, and the
// given command line after the program name. Its device search broadcasts on
// a port of the test's own (a free one unless given), so windows of tests
// that run side by side neither hear each other nor each other's devices.
class WindowFixture {
public:
    explicit WindowFixture(const QStringList& arguments = {}, quint16 port = FreeDiscoveryPort())
        : discoveryPort(port), previousDir(QDir::currentPath())
    {
        SimHidBus::Instance().Reset();
        QDir::setCurrent(dir.path());
        window = std::make_unique<MainWindow>(QStringList{QStringLiteral("Kv_configurator")} + arguments,
                                              dir.filePath(QStringLiteral("Kv_configurator.ini")), discoveryPort);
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
    template <typename T> T* Find(const char* name) const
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

    quint16 discoveryPort;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;

private:
    QString previousDir;
};
