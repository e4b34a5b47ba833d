#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QHostAddress>

// Something on a device's address and port that is no device: it accepts the
// tool's connections one after the other and sends each what its script
// says, whatever the tool asks. It runs in a thread of its own with plain
// sockets, so that a flood is really in flight while the tool's event loop
// turns, and so that nothing it sends sits in a Qt buffer of the test: what
// the process holds of a flood is what the tool holds.
class HostileTcpPeer {
public:
    // Sends one connection's bytes; Send returns false once the tool has
    // gone or the peer is told to stop.
    class Stream {
    public:
        Stream(int fd, const std::atomic<bool>& stop) : fd(fd), stop(stop) { }

        bool Send(const QByteArray& bytes)
        {
            int done = 0;
            while (done < bytes.size()) {
                if (stop.load())
                    return false;
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n =
                    ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR)
                    return false;
                done += n > 0 ? int(n) : 0;
            }
            sent += done;
            return true;
        }
        // The same bytes again and again until total bytes are sent.
        bool Flood(const QByteArray& chunk, qint64 total)
        {
            while (sent < total)
                if (!Send(chunk))
                    return false;
            return true;
        }
        bool Pause(int ms)
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < until) {
                if (stop.load())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        }
        qint64 Sent() const { return sent; }

    private:
        int fd;
        const std::atomic<bool>& stop;
        qint64 sent = 0;
    };
    using Script = std::function<void(Stream&)>;

    ~HostileTcpPeer() { Stop(); }

    bool Listen(const QHostAddress& address, quint16 port, Script script)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(address.toIPv4Address());
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
            || ::listen(listener, 4) != 0) {
            if (listener >= 0)
                ::close(listener);
            listener = -1;
            return false;
        }
        thread = std::thread([this, script] { Serve(script); });
        return true;
    }

    // Ends the connection in hand and takes no more.
    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }

    int Connections() const { return connections.load(); }
    // Bytes of whole sends the system took, over every connection.
    qint64 BytesSent() const { return bytesSent.load(); }

private:
    void Serve(const Script& script)
    {
        while (!stop.load()) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++connections;
            Stream stream(fd, stop);
            script(stream);
            bytesSent += stream.Sent();
            // Whatever the tool writes is read and dropped until it hangs up.
            char sink[4096];
            while (!stop.load()) {
                pollfd in{fd, POLLIN, 0};
                if (::poll(&in, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    break;
            }
            ::close(fd);
        }
    }

    int listener = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> connections{0};
    std::atomic<qint64> bytesSent{0};
    std::thread thread;
};
