#pragma once
// The lease a master till grants to an authorised device. It travels as a JSON object inside
// the master's answers and as a token text (that JSON, UTF-8, base64url) which the satellite
// stores and presents as its bearer credential. `tier` and `signature` are opaque: carried
// unchanged, never interpreted.

#include "models/satellite_app_type.h"
#include "models/satellite_connection_state.h"
#include "models/shared_record.h"

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>

#include <optional>

struct LanLeaseTokenData {
    QString deviceId {};
    QString deviceName = QStringLiteral("Terminal");
    SatelliteAppType::Value appType = SatelliteAppType::kds;
    QString clientName {}; // the business running the master
    QString tenantSlug = QStringLiteral("default");
    QString masterHwid {};
    QString masterIp {};
    qint64 masterPort = 8089;
    QString tier = QStringLiteral("pro");
    QString currencySymbol = QStringLiteral("DH");
    qint64 issuedAtMs = 0; // ms since the Unix epoch
    qint64 validUntilMs = 0; // ms since the Unix epoch
    QString signature {};

    bool operator==(const LanLeaseTokenData&) const = default;
};

class LanLeaseToken : public SharedRecord<LanLeaseTokenData> {
public:
    LanLeaseToken() = default;
    explicit LanLeaseToken(LanLeaseTokenData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Never rejects a map: texts take any value's text form; the port and the two times take an
    /// integer unchanged or decimal-integer text, anything else gives the default.
    static LanLeaseToken fromJson(const boost::json::object& map);
    /// All thirteen keys in field order.
    boost::json::object toJson() const;

    /// Compact JSON of toJson(), UTF-8, base64url padded with "=".
    QString encodeToken() const;
    /// The lease inside a token text (blanks around it ignored), or none for a damaged,
    /// truncated or foreign token.
    static std::optional<LanLeaseToken> decodeToken(QStringView token);

    /// True exactly when `at` is strictly before `validUntilMs`.
    bool isValidAt(const QDateTime& at) const;
    bool isValidAtMs(qint64 epochMs) const { return epochMs < data().validUntilMs; }
    bool isValidNow() const;

    TARVI_FIELD(deviceId, QString)
    TARVI_FIELD(deviceName, QString)
    SatelliteAppType::Value appType() const { return data().appType; }
    TARVI_FIELD(clientName, QString)
    TARVI_FIELD(tenantSlug, QString)
    TARVI_FIELD(masterHwid, QString)
    TARVI_FIELD(masterIp, QString)
    qint64 masterPort() const { return data().masterPort; }
    TARVI_FIELD(tier, QString)
    TARVI_FIELD(currencySymbol, QString)
    qint64 issuedAtMs() const { return data().issuedAtMs; }
    qint64 validUntilMs() const { return data().validUntilMs; }
    TARVI_FIELD(signature, QString)
};
