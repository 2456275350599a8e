#pragma once
// The master till's floor plan: rooms (`Floor`) and the tables placed on their grid
// (`RestaurantTable`). The kitchen display shows neither; the shared client keeps them for the
// master's other satellite kinds (waiter terminals, kiosk, TV board).

#include "models/restaurant/billiard_billing_mode.h"
#include "models/restaurant/billiard_relay_trigger_mode.h"
#include "models/restaurant/billiard_relay_type.h"
#include "models/restaurant/table_kind.h"
#include "models/restaurant/table_shape.h"
#include "models/restaurant/table_status.h"
#include "models/shared_record.h"

#include <QDateTime>
#include <QString>
#include <boost/json/object.hpp>

#include <optional>

struct FloorData {
    QString id;
    QString name = QStringLiteral("Salle");
    int orderIndex = 0;
    double gridWidth = 1200.0;
    double gridHeight = 800.0;
    std::optional<QString> colorHex;
    bool isActive = true;

    bool operator==(const FloorData&) const = default;
};

/// One room of the floor plan.
class Floor : public SharedRecord<FloorData> {
public:
    Floor() = default;
    explicit Floor(FloorData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a room leniently. "is_active" is an integer (the client turns a boolean into 1/0
    /// first): false only for 0, true when absent. Throws tarvi::json::MalformedRecord when
    /// "order_index", "grid_width" or "grid_height" is not a number, or "is_active" not an integer.
    static Floor fromMap(const boost::json::object& map);
    /// Writes the room with the reader's keys, in field order ("is_active" as 1 or 0).
    boost::json::object toMap() const;

    TARVI_FIELD(id, QString)
    TARVI_FIELD(name, QString)
    int orderIndex() const { return data().orderIndex; }
    double gridWidth() const { return data().gridWidth; }
    double gridHeight() const { return data().gridHeight; }
    TARVI_FIELD(colorHex, std::optional<QString>)
    bool isActive() const { return data().isActive; }
};

struct RestaurantTableData {
    QString id;
    QString floorId;
    QString numberOrName = QStringLiteral("T1");
    int seats = 4;
    TableShape::Value shape = TableShape::square;
    double posX = 100.0;
    double posY = 100.0;
    double width = 110.0;
    double height = 110.0;
    TableStatus::Value status = TableStatus::free;
    std::optional<QString> activeOrderId;
    std::optional<QString> activeOrderNumber;
    std::optional<QString> waiterName;
    std::optional<qint64> activeWaiterId;
    std::optional<qint64> assignedWaiterId;
    std::optional<QString> assignedWaiterName;
    std::optional<QDateTime> seatedAt;
    double totalAmount = 0.0;
    int guestCount = 0;
    std::optional<QString> notes;
    TableKind::Value tableKind = TableKind::dining;
    BilliardBillingMode::Value billiardBillingMode = BilliardBillingMode::hourly;
    double hourlyRate = 60.0;
    double nightHourlyRate = 0.0;
    double perGameRate = 10.0;
    BilliardRelayType::Value relayType = BilliardRelayType::none;
    std::optional<QString> relayHost;
    int relayChannel = 1;
    BilliardRelayTriggerMode::Value relayTriggerMode = BilliardRelayTriggerMode::lampOnOff;

    bool operator==(const RestaurantTableData&) const = default;
};

/// One table of the floor plan, with its live service state and, for play tables, the rates and
/// the relay that drives its lamp.
class RestaurantTable : public SharedRecord<RestaurantTableData> {
public:
    RestaurantTable() = default;
    explicit RestaurantTable(RestaurantTableData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a table leniently. The waiter ids take a number's integer part or a decimal
    /// integer text, and are absent otherwise; "seated_at" is absent when not a date-time.
    /// Throws tarvi::json::MalformedRecord when a numeric field (seats, position, size, amount,
    /// guests, rates, relay channel) holds something other than a number.
    static RestaurantTable fromMap(const boost::json::object& map);
    /// Writes the table with the reader's keys, in field order.
    boost::json::object toMap() const;

    TARVI_FIELD(id, QString)
    TARVI_FIELD(floorId, QString)
    TARVI_FIELD(numberOrName, QString)
    int seats() const { return data().seats; }
    TableShape::Value shape() const { return data().shape; }
    double posX() const { return data().posX; }
    double posY() const { return data().posY; }
    double width() const { return data().width; }
    double height() const { return data().height; }
    TableStatus::Value status() const { return data().status; }
    TARVI_FIELD(activeOrderId, std::optional<QString>)
    TARVI_FIELD(activeOrderNumber, std::optional<QString>)
    TARVI_FIELD(waiterName, std::optional<QString>)
    std::optional<qint64> activeWaiterId() const { return data().activeWaiterId; }
    std::optional<qint64> assignedWaiterId() const { return data().assignedWaiterId; }
    TARVI_FIELD(assignedWaiterName, std::optional<QString>)
    TARVI_FIELD(seatedAt, std::optional<QDateTime>)
    double totalAmount() const { return data().totalAmount; }
    int guestCount() const { return data().guestCount; }
    TARVI_FIELD(notes, std::optional<QString>)
    TableKind::Value tableKind() const { return data().tableKind; }
    BilliardBillingMode::Value billiardBillingMode() const { return data().billiardBillingMode; }
    double hourlyRate() const { return data().hourlyRate; }
    double nightHourlyRate() const { return data().nightHourlyRate; }
    double perGameRate() const { return data().perGameRate; }
    BilliardRelayType::Value relayType() const { return data().relayType; }
    TARVI_FIELD(relayHost, std::optional<QString>)
    int relayChannel() const { return data().relayChannel; }
    BilliardRelayTriggerMode::Value relayTriggerMode() const { return data().relayTriggerMode; }
};
