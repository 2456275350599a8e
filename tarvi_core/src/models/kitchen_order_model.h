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
#include <boost/json/object.hpp>

#include <optional>

struct KitchenOrderItemData {
    QString id{};
    QString kitchenOrderId{};
    qint64 productId = 0;
    QString productRef{};
    QString productLabel{};
    double quantity = 1.0;
    CourseType::Value course = CourseType::main;
    KitchenStatus::Value status = KitchenStatus::pending;
    QStringList modifiers{};
    std::optional<QString> notes{};
    KitchenStation::Value station = KitchenStation::hotKitchen;
    std::optional<QDateTime> preparedAt{};

    bool operator==(const KitchenOrderItemData&) const = default;
};

class KitchenOrderItem : public SharedRecord<KitchenOrderItemData> {
public:
    KitchenOrderItem() = default;
    explicit KitchenOrderItem(KitchenOrderItemData data) : SharedRecord(std::move(data)) {}

    /// Reads a line leniently. Throws tarvi::json::MalformedRecord when "product_id" or
    /// "quantity" holds something other than a number.
    static KitchenOrderItem fromMap(const boost::json::object& map);
    /// Writes the line with the reader's keys, in field order.
    boost::json::object toMap() const;

    /// A copy with a new status and, when given, a new preparation time.
    KitchenOrderItem copyWith(KitchenStatus::Value status,
                              std::optional<QDateTime> preparedAt = std::nullopt) const;

    const QString& id() const { return data().id; }
    const QString& kitchenOrderId() const { return data().kitchenOrderId; }
    qint64 productId() const { return data().productId; }
    const QString& productRef() const { return data().productRef; }
    const QString& productLabel() const { return data().productLabel; }
    double quantity() const { return data().quantity; }
    CourseType::Value course() const { return data().course; }
    KitchenStatus::Value status() const { return data().status; }
    const QStringList& modifiers() const { return data().modifiers; }
    const std::optional<QString>& notes() const { return data().notes; }
    KitchenStation::Value station() const { return data().station; }
    /// When the line became ready.
    const std::optional<QDateTime>& preparedAt() const { return data().preparedAt; }
};

struct KitchenOrderData {
    QString id{};
    QString orderNumber = QStringLiteral("#01");
    QString orderType = QStringLiteral("dineIn");
    std::optional<QString> tableId{};
    std::optional<QString> tableName{};
    std::optional<QString> floorName{};
    QString serverName = QStringLiteral("Serveur");
    QDateTime createdAt{};
    KitchenStatus::Value status = KitchenStatus::pending;
    QList<KitchenOrderItem> items{};
    std::optional<QString> tentNumber{};
    std::optional<QString> generalNotes{};
    int guestCount = 0;
    std::optional<KitchenStation::Value> station{};
    bool isVoidNotice = false;
    std::optional<QString> voidReason{};
    bool isPaid = false;
    std::optional<QString> saleId{};
    std::optional<int> dailyCallNumber{};
    bool showOnTv = false;

    bool operator==(const KitchenOrderData&) const = default;
};

class KitchenOrder : public SharedRecord<KitchenOrderData> {
public:
    KitchenOrder() = default;
    explicit KitchenOrder(KitchenOrderData data) : SharedRecord(std::move(data)) {}

    /// Reads a ticket leniently; a missing "created_at" gives the time of reading. Throws
    /// tarvi::json::MalformedRecord when a numeric field of the ticket or of a line holds
    /// something other than a number.
    static KitchenOrder fromMap(const boost::json::object& map);
    /// Writes the ticket with the reader's keys, in field order ("items" as a list of maps).
    boost::json::object toMap() const;

    /// A copy with new lines and/or a new status; everything else is kept.
    KitchenOrder copyWith(std::optional<QList<KitchenOrderItem>> items,
                          std::optional<KitchenStatus::Value> status = std::nullopt) const;

    /// "dineIn" or "table" (exact).
    bool isDineIn() const;
    /// A dine-in order without a table: served at the counter.
    bool isDineInCounter() const;
    /// The station the whole ticket belongs to: its own station unless that is `all`, else the
    /// common station of its lines, else `all`.
    KitchenStation::Value resolvedStation() const;

    const QString& id() const { return data().id; }
    const QString& orderNumber() const { return data().orderNumber; }
    const QString& orderType() const { return data().orderType; }
    const std::optional<QString>& tableId() const { return data().tableId; }
    const std::optional<QString>& tableName() const { return data().tableName; }
    const std::optional<QString>& floorName() const { return data().floorName; }
    const QString& serverName() const { return data().serverName; }
    const QDateTime& createdAt() const { return data().createdAt; }
    KitchenStatus::Value status() const { return data().status; }
    const QList<KitchenOrderItem>& items() const { return data().items; }
    const std::optional<QString>& tentNumber() const { return data().tentNumber; }
    const std::optional<QString>& generalNotes() const { return data().generalNotes; }
    int guestCount() const { return data().guestCount; }
    const std::optional<KitchenStation::Value>& station() const { return data().station; }
    bool isVoidNotice() const { return data().isVoidNotice; }
    const std::optional<QString>& voidReason() const { return data().voidReason; }
    bool isPaid() const { return data().isPaid; }
    const std::optional<QString>& saleId() const { return data().saleId; }
    const std::optional<int>& dailyCallNumber() const { return data().dailyCallNumber; }
    bool showOnTv() const { return data().showOnTv; }
};
