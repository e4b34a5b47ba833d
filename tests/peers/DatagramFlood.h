#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

// A host that floods a UDP port with datagrams made by a generator (the n-th
// datagram from n), as fast as the system takes them, from a thread of its
// own so that the flood goes on while the tool's event loop turns. Its
// source is any address given: one of the machine's own, or one that no
// interface holds (a transparent socket, as a host beyond a router would).
class DatagramFlood {
public:
    using Datagram = std::function<QByteArray(quint32 n)>;

    ~DatagramFlood() { Stop(); }

    bool Start(const char* from, const char* to, quint16 port, Datagram make, QString* error)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        inet_pton(AF_INET, to, &target.sin_addr);
        if (fd < 0 || ::setsockopt(fd, SOL_IP, IP_TRANSPARENT, &on, sizeof on) != 0
            || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            *error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        thread = std::thread([this, make] {
            for (quint32 n = 0; !stop.load(); ++n) {
                const QByteArray datagram = make(n);
                if (::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                             reinterpret_cast<const sockaddr*>(&target), sizeof target)
                    == datagram.size())
                    ++sent;
                // A full receive queue drops what comes; let the receiver
                // take some, or the flood is only the kernel dropping.
                if (n % 64 == 63)
                    std::this_thread::yield();
            }
        });
        return true;
    }

    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    quint32 Sent() const { return sent.load(); }

private:
    int fd = -1;
    sockaddr_in target{};
    std::atomic<bool> stop{false};
    std::atomic<quint32> sent{0};
    std::thread thread;
};
