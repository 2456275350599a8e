#pragma once
// Timed play sessions on billiard, snooker and console tables. The master computes every amount
// and duration; the satellite only carries them.

#include "models/restaurant/billiard_billing_mode.h"
#include "models/restaurant/billiard_session_status.h"
#include "models/restaurant/table_kind.h"
#include "models/shared_record.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <boost/json/object.hpp>

#include <optional>

/// A session's fields. Absent keys give "" for the texts, 0 for the integers, 0.0 for the
/// adjustment and the computed amount, and the play table's default rates (60.0 per hour,
/// 0.0 per night hour, 10.0 per game).
struct BilliardSessionData {
    QString id;
    QString tableId;
    QString tableName;
    QString floorName;
    TableKind::Value tableKind = TableKind::dining;
    BilliardBillingMode::Value billingMode = BilliardBillingMode::hourly;
    BilliardSessionStatus::Value status = BilliardSessionStatus::active;
    QDateTime startedAt;
    std::optional<QDateTime> pausedAt;
    std::optional<QDateTime> endedAt;
    std::optional<QDateTime> updatedAt;
    qint64 pausedTotalSeconds = 0;
    int prepaidMinutes = 0;
    int gamesCount = 0;
    int nightStartHour = 0;
    int minChargeMinutes = 0;
    int roundingMinutes = 0;
    double hourlyRate = 60.0;
    double nightHourlyRate = 0.0;
    double perGameRate = 10.0;
    double manualAdjustment = 0.0;
    double computedAmount = 0.0;
    std::optional<QString> operatorName;
    std::optional<QString> supervisorName;
    std::optional<QString> cancelReason;
    std::optional<QString> saleRef;
    std::optional<QString> notes;

    bool operator==(const BilliardSessionData&) const = default;
};

/// One timed play session. Its identity is its `id`: two sessions with the same id are the same
/// session, whatever their other fields say (compare `data()` to compare contents).
class BilliardSession : public SharedRecord<BilliardSessionData> {
public:
    BilliardSession() = default;
    explicit BilliardSession(BilliardSessionData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a session leniently. A missing or unparsable "started_at" gives the time of
    /// reading; the other date-times are absent when missing or unparsable. Throws tarvi::json::MalformedRecord when an
    /// integer or money field holds something other than a number.
    static BilliardSession fromMap(const boost::json::object& map);
    /// Writes the session with the reader's keys, in field order.
    boost::json::object toMap() const;

    friend bool operator==(const BilliardSession& a, const BilliardSession& b) { return a.id() == b.id(); }

    TARVI_FIELD(id, QString)
    TARVI_FIELD(tableId, QString)
    TARVI_FIELD(tableName, QString)
    TARVI_FIELD(floorName, QString)
    TableKind::Value tableKind() const { return data().tableKind; }
    BilliardBillingMode::Value billingMode() const { return data().billingMode; }
    BilliardSessionStatus::Value status() const { return data().status; }
    TARVI_FIELD(startedAt, QDateTime)
    TARVI_FIELD(pausedAt, std::optional<QDateTime>)
    TARVI_FIELD(endedAt, std::optional<QDateTime>)
    TARVI_FIELD(updatedAt, std::optional<QDateTime>)
    qint64 pausedTotalSeconds() const { return data().pausedTotalSeconds; }
    int prepaidMinutes() const { return data().prepaidMinutes; }
    int gamesCount() const { return data().gamesCount; }
    int nightStartHour() const { return data().nightStartHour; }
    int minChargeMinutes() const { return data().minChargeMinutes; }
    int roundingMinutes() const { return data().roundingMinutes; }
    double hourlyRate() const { return data().hourlyRate; }
    double nightHourlyRate() const { return data().nightHourlyRate; }
    double perGameRate() const { return data().perGameRate; }
    double manualAdjustment() const { return data().manualAdjustment; }
    double computedAmount() const { return data().computedAmount; }
    TARVI_FIELD(operatorName, std::optional<QString>)
    TARVI_FIELD(supervisorName, std::optional<QString>)
    TARVI_FIELD(cancelReason, std::optional<QString>)
    TARVI_FIELD(saleRef, std::optional<QString>)
    TARVI_FIELD(notes, std::optional<QString>)
};

/// Hashes a session by its identity, to match operator==.
inline size_t qHash(const BilliardSession& session, size_t seed = 0) noexcept
{
    return qHash(session.id(), seed);
}
