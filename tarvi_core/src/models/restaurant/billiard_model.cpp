/*
 * Reads a timed play session from JSON and writes it back under the same keys. Texts, enums and
 * date-times are read tolerantly, while numbers go through strict readers that can reject the
 * whole record. Rates, durations and amounts are copied as they come, with no arithmetic and no
 * check of one field against another.
 */
#include "models/restaurant/billiard_model.h"

#include "models/enum_alias.h"
#include "json/lenient.h"

namespace json = tarvi::json;
namespace bj = boost::json;

// The session is built in the last statement, so a malformed number throws before any
// BilliardSession exists and the caller never gets a half-read one.
BilliardSession BilliardSession::fromMap(const bj::object& map)
{
    BilliardSessionData d;
    d.id = json::text(map, "id");
    d.tableId = json::text(map, "table_id");
    d.tableName = json::text(map, "table_name");
    d.floorName = json::text(map, "floor_name");
    d.tableKind = json::enumFrom(map, "table_kind", TableKind::fromString);
    d.billingMode = json::enumFrom(map, "billing_mode", BilliardBillingMode::fromString);
    d.status = json::enumFrom(map, "status", BilliardSessionStatus::fromString);
    // The clock stands in for a missing start, so reading the same object twice can give different
    // `data()`, although the two sessions still compare equal by id.
    d.startedAt = json::optDateTime(map, "started_at").value_or(QDateTime::currentDateTime());
    d.pausedAt = json::optDateTime(map, "paused_at");
    d.endedAt = json::optDateTime(map, "ended_at");
    d.updatedAt = json::optDateTime(map, "updated_at");
    // The paused total is kept in 64 bits, the integer fields after it in 32.
    d.pausedTotalSeconds = json::strictInt(map, "paused_total_seconds", 0);
    d.prepaidMinutes = json::strictInt32(map, "prepaid_minutes", 0);
    d.gamesCount = json::strictInt32(map, "games_count", 0);
    d.nightStartHour = json::strictInt32(map, "night_start_hour", 0);
    d.minChargeMinutes = json::strictInt32(map, "min_charge_minutes", 0);
    d.roundingMinutes = json::strictInt32(map, "rounding_minutes", 0);
    // Each rate passes its current value as the default, so the initializers in
    // BilliardSessionData decide what an absent key gives: 60.0 for "hourly_rate".
    d.hourlyRate = json::strictReal(map, "hourly_rate", d.hourlyRate);
    d.nightHourlyRate = json::strictReal(map, "night_hourly_rate", d.nightHourlyRate);
    d.perGameRate = json::strictReal(map, "per_game_rate", d.perGameRate);
    d.manualAdjustment = json::strictReal(map, "manual_adjustment", d.manualAdjustment);
    d.computedAmount = json::strictReal(map, "computed_amount", d.computedAmount);
    d.operatorName = json::optText(map, "operator_name");
    d.supervisorName = json::optText(map, "supervisor_name");
    d.cancelReason = json::optText(map, "cancel_reason");
    d.saleRef = json::optText(map, "sale_ref");
    d.notes = json::optText(map, "notes");
    return BilliardSession(std::move(d));
}

bj::object BilliardSession::toMap() const
{
    const auto& d = data();
    bj::object m;
    m.reserve(27);
    m["id"] = json::toValue(d.id);
    m["table_id"] = json::toValue(d.tableId);
    m["table_name"] = json::toValue(d.tableName);
    m["floor_name"] = json::toValue(d.floorName);
    // Enums are written by member name, so renaming a member changes the JSON. A word the reader
    // did not know is replaced here by the fallback's name, "hourly" for a billing mode.
    m["table_kind"] = json::toValue(memberName(d.tableKind));
    m["billing_mode"] = json::toValue(memberName(d.billingMode));
    m["status"] = json::toValue(memberName(d.status));
    // A start time taken from the clock is written like a received one, and reading the result
    // back no longer consults the clock.
    m["started_at"] = json::toValue(d.startedAt);
    m["paused_at"] = json::toValue(d.pausedAt);
    m["ended_at"] = json::toValue(d.endedAt);
    m["updated_at"] = json::toValue(d.updatedAt);
    m["paused_total_seconds"] = std::int64_t(d.pausedTotalSeconds);
    m["prepaid_minutes"] = std::int64_t(d.prepaidMinutes);
    m["games_count"] = std::int64_t(d.gamesCount);
    m["night_start_hour"] = std::int64_t(d.nightStartHour);
    m["min_charge_minutes"] = std::int64_t(d.minChargeMinutes);
    m["rounding_minutes"] = std::int64_t(d.roundingMinutes);
    m["hourly_rate"] = d.hourlyRate;
    m["night_hourly_rate"] = d.nightHourlyRate;
    m["per_game_rate"] = d.perGameRate;
    m["manual_adjustment"] = d.manualAdjustment;
    m["computed_amount"] = d.computedAmount;
    m["operator_name"] = json::toValue(d.operatorName);
    m["supervisor_name"] = json::toValue(d.supervisorName);
    m["cancel_reason"] = json::toValue(d.cancelReason);
    m["sale_ref"] = json::toValue(d.saleRef);
    m["notes"] = json::toValue(d.notes);
    return m;
}
