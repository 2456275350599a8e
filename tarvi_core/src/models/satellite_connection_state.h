#pragma once
// Connection states of the satellite client. Never stored or sent.

#include <QObject>

namespace SatelliteConnectionState {
Q_NAMESPACE
enum Value {
    disconnected, ///< no master and no discovery (also the state after every failure)
    discovering, ///< listening for masters on the LAN
    authenticating, ///< a handshake is under way
    pairingRequired, ///< the master asks for a pairing code, or refused the one given
    connected, ///< authenticated with the real-time channel open (or demo mode)
    revoked, ///< the master revoked this device
};
Q_ENUM_NS(Value)
} // namespace SatelliteConnectionState
