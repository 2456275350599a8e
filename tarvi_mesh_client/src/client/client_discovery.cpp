// Passive LAN discovery: listening for the masters' UDP announcements and keeping the list of
// masters heard of recently.
#include "client/discovery.h"
#include "client/tarvi_satellite_client.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

using State = SatelliteConnectionState::Value;

QList<DiscoveredMasterPos> TarviSatelliteClient::discoveredMasters() const
{
    return sortedMasters(_discoveredMasters.values());
}

QCoro::Task<> TarviSatelliteClient::startDiscovery()
{
    if (_disposed)
        co_return;
    // Drops a socket left from an earlier start, so repeated calls leave one listener and the port
    // is free to bind again.
    co_await stopDiscovery();
    if (_disposed)
        co_return;
    // Listening may also start in another state, such as authenticating or connected. That state
    // is kept, because discovery must not hide it.
    if (_connectionState == State::disconnected || _connectionState == State::discovering) {
        _connectionState = State::discovering;
        _safeNotifyListeners();
    }
    auto socket = std::make_unique<QUdpSocket>();
    // A shared address lets other programs on this machine listen on the same port. If binding
    // with the reuse hint fails, a second attempt is made without it.
    bool bound = socket->bind(
        QHostAddress::AnyIPv4, quint16(_discoveryPort), QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    if (!bound)
        bound = socket->bind(QHostAddress::AnyIPv4, quint16(_discoveryPort), QUdpSocket::ShareAddress);
    if (!bound) {
        log(QStringLiteral("Unable to bind UDP :") + QString::number(_discoveryPort) + QStringLiteral(": ")
            + socket->errorString());
        co_return;
    }
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    QUdpSocket* raw = socket.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw] {
        // The queue must be emptied here: Qt does not signal the next datagram while an earlier
        // one is left unread.
        while (raw->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = raw->receiveDatagram(64 * 1024);
            if (const auto master = readAnnouncement(datagram.data(), datagram.senderAddress(), _clock.now())) {
                // A master heard again replaces its entry under the same key, so it stays one line
                // in the list.
                _discoveredMasters.insert(master->key(), *master);
                _safeNotifyListeners();
            }
        }
    });
    connect(raw, &QUdpSocket::errorOccurred, this, [this, raw](QAbstractSocket::SocketError) {
        log(QStringLiteral("UDP discovery error: ") + raw->errorString());
    });
    _udpSocket = std::move(socket);
    _discoveryPruneTimer.start(_timings.discoveryPrune);
}

QCoro::Task<> TarviSatelliteClient::stopDiscovery()
{
    _discoveryPruneTimer.stop();
    if (_udpSocket) {
        // Disconnecting first keeps late datagrams and close errors away from the handlers.
        // Deletion is deferred because this can be reached from a slot of `changed` while the
        // socket's own `readyRead` handler is still running.
        _udpSocket->disconnect(this);
        _udpSocket->close();
        _udpSocket.release()->deleteLater();
    }
    co_return;
}

void TarviSatelliteClient::pruneDiscoveredMasters()
{
    const QDateTime now = _clock.now();
    const auto before = _discoveredMasters.size();
    // An entry exactly at the age limit stays. With a limit of 10000 ms, one heard 10000 ms ago is
    // kept and one heard 10001 ms ago goes.
    _discoveredMasters.removeIf(
        [&](const auto& it) { return it.value().discoveredAt().msecsTo(now) > _timings.discoveryMaxAge.count(); });
    if (_discoveredMasters.size() != before)
        _safeNotifyListeners();
}
