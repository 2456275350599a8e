/*
 * Relays TCP connections through queues so that delivery can be delayed, sliced, cut or stalled.
 * Each accepted client gets a Link, which opens a matching upstream socket unless the connection
 * is silent. Bytes read on one side are stamped with a due time and queued in the Pipe toward the
 * other side; pump() is the one place that writes them out, following the proxy's current mode.
 * Timers, mode changes, new data and socket state changes all lead back to pump(). When both
 * sockets are unconnected the Link reports itself finished, and the proxy forgets it and deletes
 * it later.
 */
#include "tcp_fault_proxy.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

namespace {

constexpr qint64 nsPerMs = 1000000;

std::chrono::milliseconds roundUpToMs(qint64 ns)
{
    // Rounds up so that a timer does not fire before the chunk is due: 1 ns becomes 1 ms, and
    // 1500000 ns becomes 2 ms.
    return std::chrono::milliseconds((ns + nsPerMs - 1) / nsPerMs);
}

// With SO_LINGER {1, 0} the kernel answers the close with RST instead of FIN.
void resetSocket(QTcpSocket* socket)
{
    if (!socket)
        return;
    // The option has to be set while the descriptor exists, so it comes before abort(). A socket
    // without a descriptor is merely aborted.
    const qintptr fd = socket->socketDescriptor();
    if (fd != -1) {
        const linger hard {1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    socket->abort();
}

// FIN once Qt has written what it still buffers; a connection still being set up is simply dropped.
void closeInOrder(QTcpSocket* socket)
{
    if (!socket)
        return;
    switch (socket->state()) {
    case QAbstractSocket::ConnectedState:
        socket->disconnectFromHost();
        break;
    case QAbstractSocket::UnconnectedState:
    case QAbstractSocket::ClosingState:
        break;
    default:
        socket->abort();
    }
}

} // namespace

// One accepted connection and, unless it is silent, its upstream twin. Any call on a socket may
// come straight back here through stateChanged, so state is re-read after each of them.
class TcpFaultProxy::Link : public QObject {
public:
    Link(TcpFaultProxy* proxy, QTcpSocket* client, bool silent);

    void start();
    void pumpBoth()
    {
        pump(_up);
        pump(_down);
    }
    void close();
    void reset();

private:
    struct Chunk {
        // When the chunk may go out, on the proxy's own clock in nanoseconds.
        qint64 dueNs;
        QByteArray data;
        // Bytes of data already written; slicing and cutting can consume a chunk in several steps.
        qsizetype offset = 0;
    };
    // One direction: what was read from one side and is still owed to `to`.
    struct Pipe {
        QTcpSocket* to = nullptr;
        bool towardClient = false;
        std::deque<Chunk> queue;
        QTimer timer;
        // Earliest time of the next write after a slice, on the same clock as dueNs.
        qint64 notBeforeNs = 0;
        // Counted per connection and direction, since the cut limit applies to each connection
        // separately.
        qint64 delivered = 0;
        // The sender is gone, but what it sent is still delivered before the receiver is closed.
        bool sourceEnded = false;
        // The receiver is gone, so later data for it is discarded.
        bool sinkEnded = false;
    };

    void watch(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void onEnded(QTcpSocket* socket);
    void pump(Pipe& pipe);
    void drop();
    void maybeFinish();
    // Data read from the client leaves through _up and data for it arrives through _down; for the
    // upstream socket it is the reverse.
    Pipe& outOf(const QTcpSocket* socket) { return socket == _client ? _up : _down; }
    Pipe& into(const QTcpSocket* socket) { return socket == _client ? _down : _up; }

    TcpFaultProxy* _proxy;
    QTcpSocket* _client;
    QTcpSocket* _upstream = nullptr;
    Pipe _up; // toward the server
    Pipe _down; // toward the client
    bool _silent;
    // Set once by close() or reset(); from then on nothing more is queued or written.
    bool _closing = false;
    // Keeps linkFinished() to a single call, however many state changes follow.
    bool _finished = false;
};

TcpFaultProxy::Link::Link(TcpFaultProxy* proxy, QTcpSocket* client, bool silent)
    : QObject(proxy)
    , _proxy(proxy)
    , _client(client)
    , _silent(silent)
{
    // The link owns both sockets, so deleting the link deletes them too.
    client->setParent(this);
    client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    watch(client);
    if (silent)
        return;
    _upstream = new QTcpSocket(this);
    watch(_upstream);
    connect(_upstream, &QTcpSocket::connected, this, [this] {
        _upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The client may have sent data before the upstream connection was ready. pump() left it
        // queued, and nothing else would necessarily restart it.
        pump(_up);
    });
    _down.to = _client;
    _up.to = _upstream;
    _down.towardClient = true;
    for (Pipe* pipe : {&_up, &_down}) {
        pipe->timer.setSingleShot(true);
        pipe->timer.setTimerType(Qt::PreciseTimer);
        connect(&pipe->timer, &QTimer::timeout, this, [this, pipe] { pump(*pipe); });
    }
}

void TcpFaultProxy::Link::start()
{
    if (_upstream)
        _upstream->connectToHost(_proxy->_targetHost, _proxy->_targetPort);
}

void TcpFaultProxy::Link::watch(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            onEnded(socket);
    });
}

void TcpFaultProxy::Link::onReadyRead(QTcpSocket* socket)
{
    // onEnded() also calls this, when the socket may already be closed or empty.
    if (!socket->isOpen() || socket->bytesAvailable() == 0)
        return;
    // Read even if the data is then discarded, so that it does not pile up in the socket.
    QByteArray data = socket->readAll();
    Pipe& pipe = outOf(socket);
    if (_silent || _closing || pipe.sinkEnded)
        return;
    // With a latency of 200 ms the chunk is due 200000000 ns from now. A later, lower latency
    // cannot make new data overtake it, because pump() looks only at the front of the queue.
    pipe.queue.push_back({_proxy->nowNs() + _proxy->_latencyMs * nsPerMs, std::move(data)});
    pump(pipe);
}

void TcpFaultProxy::Link::onEnded(QTcpSocket* socket)
{
    // Picks up the last bytes that arrived together with the disconnection, before the pipe is
    // marked as ended.
    onReadyRead(socket);
    if (!_silent) {
        // The two directions end differently: what was owed to the closed socket is dropped, while
        // what it had sent keeps draining toward the other side.
        Pipe& in = into(socket);
        in.sinkEnded = true;
        in.queue.clear();
        in.timer.stop();
        Pipe& out = outOf(socket);
        out.sourceEnded = true;
        pump(out);
    }
    maybeFinish();
}

void TcpFaultProxy::Link::pump(Pipe& p)
{
    // A running timer already owns the next step. A mode change during such a wait is therefore
    // seen only when the timer fires.
    if (_silent || p.timer.isActive())
        return;
    while (!p.queue.empty() && !_closing) {
        const Mode mode = _proxy->_mode;
        // Leaves the queue untouched. setMode() or the upstream's connected signal calls pump()
        // again later.
        if (mode == Mode::HalfOpen || p.to->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 now = _proxy->nowNs();
        // Both limits must have passed: due at 5 ms, slice gap over at 7 ms and now 4 ms gives a
        // wait of 3 ms.
        const qint64 wait = std::max(p.queue.front().dueNs, p.notBeforeNs) - now;
        if (wait > 0) {
            p.timer.start(roundUpToMs(wait));
            return;
        }
        Chunk& head = p.queue.front();
        qint64 n = head.data.size() - head.offset;
        if (mode == Mode::Slice)
            n = std::min<qint64>(n, _proxy->_sliceBytes);
        const bool cutting = p.towardClient && mode == Mode::CutAfterBytes;
        // With a limit of 100, 80 bytes delivered and a chunk of 50, n becomes 20 and the close
        // follows. If the limit is 0 or was lowered below what is delivered, n is not positive and
        // the close comes without a write.
        if (cutting)
            n = std::min(n, _proxy->_cutAfterBytes - p.delivered);
        if (n > 0) {
            // Copied out, and all counters updated, before write(): that call may re-enter this
            // link and clear the queue, which would leave head dangling.
            const QByteArray piece = head.data.mid(head.offset, n);
            head.offset += n;
            if (head.offset == head.data.size())
                p.queue.pop_front();
            p.delivered += n;
            (p.towardClient ? _proxy->_bytesToClient : _proxy->_bytesToServer) += n;
            p.to->write(piece);
        }
        if (cutting && p.delivered >= _proxy->_cutAfterBytes) {
            close();
            return;
        }
        if (mode == Mode::Slice) {
            // A write of its own per piece, so the receiver cannot get two pieces in one read.
            p.notBeforeNs = now + _proxy->_sliceGapMs * nsPerMs;
            p.to->flush();
            // Checked again after flush(), which may have closed the link or emptied the queue.
            if (!p.queue.empty() && !_closing)
                p.timer.start(std::chrono::milliseconds(_proxy->_sliceGapMs));
            return;
        }
    }
    // The end of the stream is passed on only once everything queued before it has been written.
    if (p.queue.empty() && p.sourceEnded && !_closing)
        closeInOrder(p.to);
}

void TcpFaultProxy::Link::close()
{
    // Set first, because closing a socket can re-enter onEnded() and pump() before this method
    // returns.
    _closing = true;
    drop();
    closeInOrder(_client);
    closeInOrder(_upstream);
    maybeFinish();
}

void TcpFaultProxy::Link::reset()
{
    _closing = true;
    drop();
    resetSocket(_client);
    resetSocket(_upstream);
    maybeFinish();
}

void TcpFaultProxy::Link::drop()
{
    for (Pipe* pipe : {&_up, &_down}) {
        pipe->queue.clear();
        pipe->timer.stop();
    }
}

void TcpFaultProxy::Link::maybeFinish()
{
    // An orderly close may take a while, so this is called again on each disconnection until both
    // sides are down.
    if (_finished || _client->state() != QAbstractSocket::UnconnectedState)
        return;
    if (_upstream && _upstream->state() != QAbstractSocket::UnconnectedState)
        return;
    _finished = true;
    drop();
    _proxy->linkFinished(this);
}

TcpFaultProxy::TcpFaultProxy(QString targetHost, quint16 targetPort, QObject* parent)
    : QObject(parent)
    , _targetHost(std::move(targetHost))
    , _targetPort(targetPort)
{
    _clock.start();
    connect(&_server, &QTcpServer::newConnection, this, &TcpFaultProxy::onNewConnection);
}

TcpFaultProxy::~TcpFaultProxy()
{
    // Links read this object's members, so they go first, while those are still alive.
    _server.close();
    const QSet<Link*> links = std::exchange(_links, {});
    qDeleteAll(links);
}

bool TcpFaultProxy::listen(const QHostAddress& address, quint16 port)
{
    return _server.listen(address, port);
}

void TcpFaultProxy::setMode(Mode mode)
{
    _mode = mode;
    // Loops over a copy, since a link that finishes during the call removes itself from _links.
    for (Link* link : QSet<Link*>(_links))
        link->pumpBoth();
}

void TcpFaultProxy::setLatency(int ms)
{
    _latencyMs = std::max(0, ms);
}
void TcpFaultProxy::setCutAfterBytes(qint64 bytes)
{
    _cutAfterBytes = std::max<qint64>(0, bytes);
}
void TcpFaultProxy::setSliceBytes(int bytes)
{
    // At least 1: with 0, pump() would keep rearming its timer without ever writing a byte.
    _sliceBytes = std::max(1, bytes);
}
void TcpFaultProxy::setSliceGapMs(int ms)
{
    _sliceGapMs = std::max(0, ms);
}

void TcpFaultProxy::resetAll()
{
    for (Link* link : QSet<Link*>(_links))
        link->reset();
}

void TcpFaultProxy::closeAll()
{
    for (Link* link : QSet<Link*>(_links))
        link->close();
}

void TcpFaultProxy::onNewConnection()
{
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        if (_mode == Mode::Reset) {
            // The next turn of the loop, not now: a Qt client on this same loop has not yet taken
            // note that its connect succeeded, and a reset before that leaves it in ConnectingState
            // (Qt then connects again on the same socket until its 30 s connect timeout).
            QTimer::singleShot(0, socket, [socket] {
                resetSocket(socket);
                socket->deleteLater();
            });
            continue;
        }
        // Silence is decided here for the connection's whole life; leaving HalfOpen later does not
        // connect it upstream.
        auto* link = new Link(this, socket, _mode == Mode::HalfOpen);
        _links.insert(link);
        // Announced before start(), so whatever the upstream connection attempt leads to is
        // reported after the opening.
        emit connectionOpened();
        link->start();
    }
}

void TcpFaultProxy::linkFinished(Link* link)
{
    _links.remove(link);
    emit connectionClosed();
    // Deferred because the caller is one of the link's own methods, and often a socket's signal
    // handler further up the stack.
    link->deleteLater();
}
