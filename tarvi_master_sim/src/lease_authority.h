#pragma once
// Who may talk to the master: pairing codes, the leases it grants (signed, with a validity), the
// devices it knows and the ones it has revoked, and the checks every later request goes through.

#include "models/satellite_mesh_models.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <boost/json/object.hpp>

#include <functional>
#include <optional>
#include <variant>

/// The answer to a refused request: status and JSON body with "error_code" and "message".
struct Refusal {
    int status = 401;
    QString errorCode;
    QString message;

    boost::json::object toJson() const;
};

struct MasterIdentity {
    QString storeName = QStringLiteral("Tarvi POS (Caisse Principale)");
    QString currencySymbol = QStringLiteral("DH");
    QString tenantSlug = QStringLiteral("default");
    QString masterHwid = QStringLiteral("TARVI-SIM-0001");
    QString advertisedIp = QStringLiteral("127.0.0.1");
    int port = 8089;
};

class LeaseAuthority {
public:
    /// `secret` signs the leases; two masters sharing it accept each other's leases (a standby).
    explicit LeaseAuthority(QByteArray secret);

    void setIdentity(const MasterIdentity& identity) { _identity = identity; }
    const MasterIdentity& identity() const { return _identity; }
    void setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }
    void setLeaseValidityMs(qint64 ms) { _validityMs = ms; }

    void setPairingRequired(bool required) { _pairingRequired = required; }
    bool pairingRequired() const { return _pairingRequired; }
    void setPairingCode(const QString& code) { _pairingCode = code; }
    const QString& pairingCode() const { return _pairingCode; }
    static QString randomPairingCode();

    struct Grant {
        LanLeaseToken lease;
        QString token;
    };
    /// The handshake: a valid existing lease, or the pairing code when one is required, earns a
    /// new lease; otherwise a refusal.
    std::variant<Grant, Refusal> authenticate(const boost::json::object& body);

    /// Checks a bearer token for a device. `deviceId` empty means "whatever the lease says".
    std::optional<Refusal> check(const QString& token, const QString& deviceId) const;
    /// The device named by a valid token, or none.
    std::optional<QString> deviceOf(const QString& token) const;

    Grant grant(const QString& deviceId, const QString& deviceName, SatelliteAppType::Value appType);
    QString sign(const LanLeaseToken& lease) const;

    void revoke(const QString& deviceId) { _revoked.insert(deviceId); }
    void reinstate(const QString& deviceId) { _revoked.remove(deviceId); }
    bool isRevoked(const QString& deviceId) const { return _revoked.contains(deviceId); }
    /// Every lease granted so far stops being valid.
    void expireAll();

private:
    std::optional<LanLeaseToken> verify(const QString& token) const;
    qint64 now() const { return _nowMs(); }

    QByteArray _secret;
    MasterIdentity _identity;
    std::function<qint64()> _nowMs;
    qint64 _validityMs = 24LL * 3600 * 1000;
    qint64 _expiredUpToMs = -1; // leases issued at or before this instant are refused
    qint64 _lastIssuedMs = -1;
    bool _pairingRequired = false;
    QString _pairingCode;
    QSet<QString> _revoked;
};
