#pragma once
// A TCP relay that sits between the display and the master in tests and misbehaves on demand:
// late delivery, a silent peer, resets, streams cut short, data trickled in tiny pieces. It runs
// on the caller's event loop; every switch takes effect at once, without restarting the relay.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>

class TcpFaultProxy : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        /// Relays both ways.
        Forward,
        /// New connections are accepted and read but never connected upstream nor answered.
        /// Live connections stall: nothing is delivered either way until the mode changes.
        HalfOpen,
        /// New connections are accepted and reset (RST) on the next turn of the event loop.
        Reset,
        /// Once cutAfterBytes() bytes have gone to a client, both sides are closed.
        CutAfterBytes,
        /// Data goes out in pieces of sliceBytes() with sliceGapMs() between them.
        Slice,
    };
    Q_ENUM(Mode)

    /// Relays to targetHost:targetPort (a name or an address); nothing listens before listen().
    TcpFaultProxy(QString targetHost, quint16 targetPort, QObject* parent = nullptr);
    ~TcpFaultProxy() override;

    /// Loopback unless told otherwise; port 0 picks a free one.
    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 listenPort() const { return _server.serverPort(); }
    QString errorString() const { return _server.errorString(); }

    Mode mode() const { return _mode; }
    void setMode(Mode mode);

    /// Holds each chunk, either way, this long before delivery; applies to data read from now on.
    void setLatency(int ms);
    int latency() const { return _latencyMs; }

    /// Counted per connection from its start. 0 closes on the first byte the server sends.
    void setCutAfterBytes(qint64 bytes);
    qint64 cutAfterBytes() const { return _cutAfterBytes; }

    void setSliceBytes(int bytes);
    int sliceBytes() const { return _sliceBytes; }
    void setSliceGapMs(int ms);
    int sliceGapMs() const { return _sliceGapMs; }

    /// Resets both sides of every connection; whatever was still held back is dropped.
    void resetAll();
    /// Closes both sides of every connection in order (FIN); whatever was held back is dropped.
    void closeAll();

    /// Connections accepted and not yet closed on both sides, silent ones included.
    int connectionCount() const { return int(_links.size()); }
    /// Bytes delivered to the upstream server and to clients, over all connections so far.
    qint64 bytesToServer() const { return _bytesToServer; }
    qint64 bytesToClient() const { return _bytesToClient; }

signals:
    void connectionOpened();
    void connectionClosed();

private:
    class Link;

    void onNewConnection();
    void linkFinished(Link* link);
    qint64 nowNs() const { return _clock.nsecsElapsed(); }

    QString _targetHost;
    quint16 _targetPort;
    QTcpServer _server;
    QElapsedTimer _clock;
    QSet<Link*> _links;
    Mode _mode = Mode::Forward;
    int _latencyMs = 0;
    qint64 _cutAfterBytes = 0;
    int _sliceBytes = 1;
    int _sliceGapMs = 1;
    qint64 _bytesToServer = 0;
    qint64 _bytesToClient = 0;
};
