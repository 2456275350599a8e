#pragma once
// A master till found on the LAN, by its announcement or by a probe of its health endpoint.

#include "models/shared_record.h"

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>

struct DiscoveredMasterPosData {
    QString ip {};
    int port = 8089;
    QString storeName = QStringLiteral("Tarvi POS (Caisse Principale)");
    QString masterHwid {};
    QString tenantSlug = QStringLiteral("default");
    bool pairingCodeRequired = false;
    QString currencySymbol = QStringLiteral("DH");
    QString version = QStringLiteral("1.1.0");
    QDateTime discoveredAt {};

    bool operator==(const DiscoveredMasterPosData&) const = default;
};

class DiscoveredMasterPos : public SharedRecord<DiscoveredMasterPosData> {
public:
    DiscoveredMasterPos() = default;
    explicit DiscoveredMasterPos(DiscoveredMasterPosData data)
        : SharedRecord(std::move(data))
    {
    }

    /// `ip` is the trimmed "ip" unless blank, else `fallbackAddress`; `discoveredAt` is `now`.
    static DiscoveredMasterPos fromJson(
        const boost::json::object& map, const QString& fallbackAddress, const QDateTime& now);
    /// The record's keys, "discovered_at" as local ISO 8601 text with fractional seconds.
    boost::json::object toJson() const;

    /// `ip` + ":" + `port`: a master's identity in the list.
    QString key() const { return data().ip + u':' + QString::number(data().port); }

    TARVI_FIELD(ip, QString)
    int port() const { return data().port; }
    TARVI_FIELD(storeName, QString)
    TARVI_FIELD(masterHwid, QString)
    TARVI_FIELD(tenantSlug, QString)
    bool pairingCodeRequired() const { return data().pairingCodeRequired; }
    TARVI_FIELD(currencySymbol, QString)
    TARVI_FIELD(version, QString)
    TARVI_FIELD(discoveredAt, QDateTime)
};
