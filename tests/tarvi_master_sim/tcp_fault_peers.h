#pragma once
// The peers around a TcpFaultProxy in its tests: an upstream server, a Qt client, a plain socket
// client that reports what the kernel says, and a few waiting and counting helpers.

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace tcp_fault_peers {

inline QByteArray payload(qsizetype size)
{
    QRandomGenerator random(size);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

inline int openDescriptors()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return int(std::distance(begin(entries), end(entries)));
}

// The far end: echoes what it gets, or sends `answer` to each new connection (and then closes,
// if told to). Remembers what it received and in how many reads.
class Upstream {
public:
    explicit Upstream(QByteArray answer = {}, bool closeAfterAnswer = false)
    {
        QObject::connect(&_server, &QTcpServer::newConnection, [this, answer, closeAfterAnswer] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                ++accepted;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, echo = answer.isEmpty()] {
                    const QByteArray data = socket->readAll();
                    received += data;
                    ++reads;
                    if (echo)
                        socket->write(data);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                    ++closed;
                    socket->deleteLater();
                });
                if (!answer.isEmpty())
                    socket->write(answer);
                if (closeAfterAnswer)
                    socket->disconnectFromHost();
            }
        });
        _server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return _server.serverPort(); }

    QByteArray received;
    int reads = 0;
    int accepted = 0;
    int closed = 0;

private:
    QTcpServer _server;
};

struct Client {
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            received += socket.readAll();
            ++reads;
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    QTcpSocket socket;
    QByteArray received;
    int reads = 0;
};

// A plain socket, for what the kernel itself reports: QTcpSocket folds a reset and an orderly
// close into the same RemoteHostClosedError.
class RawClient {
public:
    static constexpr int stillOpen = -1;
    static constexpr int gotData = -2;

    explicit RawClient(quint16 port)
        : _fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Completes against the listen backlog, before the proxy has accepted anything.
        connected = ::connect(_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { ::close(_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    /// 0 for an orderly close, an errno for a failure. The kernel reports a failure only once,
    /// so the first answer is kept.
    int outcome()
    {
        if (_outcome != stillOpen)
            return _outcome;
        char byte;
        const ssize_t n = ::recv(_fd, &byte, 1, MSG_DONTWAIT);
        if (n > 0)
            _outcome = gotData;
        else if (n == 0)
            _outcome = 0;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            _outcome = errno;
        return _outcome;
    }

    bool connected = false;

private:
    int _fd;
    int _outcome = stillOpen;
};

// Runs a real event loop until `done`, for at most 5 s. QTRY_ and qWait() sleep 10 ms between
// turns of the loop, which slows a relay that moves a byte per millisecond to a crawl.
inline bool eventually(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace tcp_fault_peers
