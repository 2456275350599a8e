#pragma once
// Kitchen tickets: what the master till sends to the kitchen, one KitchenOrder per ticket with
// its KitchenOrderItem lines. The master owns every ticket; the display reads them leniently and
// never sends one back (its commands carry only identifiers and status names).

#include "models/course_type.h"
#include "models/kitchen_station.h"
#include "models/kitchen_status.h"
#include "models/shared_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>

struct KitchenOrderItemData {
    QString id {};
    QString kitchenOrderId {};
    qint64 productId = 0;
    QString productRef {};
    QString productLabel {};
    double quantity = 1.0;
    CourseType::Value course = CourseType::main;
    KitchenStatus::Value status = KitchenStatus::pending;
    QStringList modifiers {};
    std::optional<QString> notes {};
    KitchenStation::Value station = KitchenStation::hotKitchen;
    std::optional<QDateTime> preparedAt {};

    bool operator==(const KitchenOrderItemData&) const = default;
};

class KitchenOrderItem : public SharedRecord<KitchenOrderItemData> {
public:
    KitchenOrderItem() = default;
    explicit KitchenOrderItem(KitchenOrderItemData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a line leniently. Throws tarvi::json::MalformedRecord when "product_id" or
    /// "quantity" holds something other than a number.
    static KitchenOrderItem fromMap(const boost::json::object& map);
    /// Writes the line with the reader's keys, in field order.
    boost::json::object toMap() const;

    /// A copy with a new status and, when given, a new preparation time.
    KitchenOrderItem copyWith(KitchenStatus::Value status, std::optional<QDateTime> preparedAt = std::nullopt) const;

    TARVI_FIELD(id, QString)
    TARVI_FIELD(kitchenOrderId, QString)
    qint64 productId() const { return data().productId; }
    TARVI_FIELD(productRef, QString)
    TARVI_FIELD(productLabel, QString)
    double quantity() const { return data().quantity; }
    CourseType::Value course() const { return data().course; }
    KitchenStatus::Value status() const { return data().status; }
    TARVI_FIELD(modifiers, QStringList)
    TARVI_FIELD(notes, std::optional<QString>)
    KitchenStation::Value station() const { return data().station; }
    /// When the line became ready.
    TARVI_FIELD(preparedAt, std::optional<QDateTime>)
};

/// A ticket's status as its lines give it: cancelled lines do not count; all served gives
/// `served`; all ready or served gives `ready`; any line under way gives `preparing`; otherwise
/// (no line left, or all pending or held) the fallback.
KitchenStatus::Value deriveOrderStatusFromItems(const QList<KitchenOrderItem>& items, KitchenStatus::Value fallback);

struct KitchenOrderData {
    QString id {};
    QString orderNumber = QStringLiteral("#01");
    QString orderType = QStringLiteral("dineIn");
    std::optional<QString> tableId {};
    std::optional<QString> tableName {};
    std::optional<QString> floorName {};
    QString serverName = QStringLiteral("Serveur");
    QDateTime createdAt {};
    KitchenStatus::Value status = KitchenStatus::pending;
    QList<KitchenOrderItem> items {};
    std::optional<QString> tentNumber {};
    std::optional<QString> generalNotes {};
    int guestCount = 0;
    std::optional<KitchenStation::Value> station {};
    bool isVoidNotice = false;
    std::optional<QString> voidReason {};
    bool isPaid = false;
    std::optional<QString> saleId {};
    std::optional<int> dailyCallNumber {};
    bool showOnTv = false;

    bool operator==(const KitchenOrderData&) const = default;
};

class KitchenOrder : public SharedRecord<KitchenOrderData> {
public:
    KitchenOrder() = default;
    explicit KitchenOrder(KitchenOrderData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a ticket leniently; a missing "created_at" gives the time of reading. Throws
    /// tarvi::json::MalformedRecord when a numeric field of the ticket or of a line holds
    /// something other than a number.
    static KitchenOrder fromMap(const boost::json::object& map);
    /// Reads every map of a list of tickets (other elements are skipped), sharing the text of
    /// repeated values between the records. Throws MalformedRecord as fromMap does.
    static QList<KitchenOrder> listFromJson(const boost::json::array& list);
    /// Writes the ticket with the reader's keys, in field order ("items" as a list of maps).
    boost::json::object toMap() const;

    /// A copy with new lines and/or a new status; everything else is kept.
    KitchenOrder copyWith(
        std::optional<QList<KitchenOrderItem>> items, std::optional<KitchenStatus::Value> status = std::nullopt) const;

    /// "dineIn" or "table" (exact).
    bool isDineIn() const;
    /// A dine-in order without a table: served at the counter.
    bool isDineInCounter() const;
    /// The station the whole ticket belongs to: its own station unless that is `all`, else the
    /// common station of its lines, else `all`.
    KitchenStation::Value resolvedStation() const;

    TARVI_FIELD(id, QString)
    TARVI_FIELD(orderNumber, QString)
    TARVI_FIELD(orderType, QString)
    TARVI_FIELD(tableId, std::optional<QString>)
    TARVI_FIELD(tableName, std::optional<QString>)
    TARVI_FIELD(floorName, std::optional<QString>)
    TARVI_FIELD(serverName, QString)
    TARVI_FIELD(createdAt, QDateTime)
    KitchenStatus::Value status() const { return data().status; }
    TARVI_FIELD(items, QList<KitchenOrderItem>)
    TARVI_FIELD(tentNumber, std::optional<QString>)
    TARVI_FIELD(generalNotes, std::optional<QString>)
    int guestCount() const { return data().guestCount; }
    std::optional<KitchenStation::Value> station() const { return data().station; }
    bool isVoidNotice() const { return data().isVoidNotice; }
    TARVI_FIELD(voidReason, std::optional<QString>)
    bool isPaid() const { return data().isPaid; }
    TARVI_FIELD(saleId, std::optional<QString>)
    std::optional<int> dailyCallNumber() const { return data().dailyCallNumber; }
    bool showOnTv() const { return data().showOnTv; }
};
