#pragma once
// The master's own copy of the restaurant: store settings, catalog, kitchen tickets and media,
// and the kitchen writes applied to it. Pure data and rules, no network: the server turns each
// outcome into an HTTP answer and the real-time events it pushes.

#include "models/kitchen_order_model.h"
#include "models/product.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <functional>

/// A real-time event as it goes on the wire: {"event": name, "payload": payload}.
struct SimEvent {
    QString name;
    boost::json::value payload;

    QByteArray frame() const;
};

/// What a write did: the HTTP status and body to answer with, and the events to push.
struct WriteOutcome {
    int status = 200;
    boost::json::object body;
    QList<SimEvent> events;

    static WriteOutcome refused(int status, const char* errorCode, const QString& message);
};

struct MediaFile {
    QString name;
    QByteArray bytes;
    QString originalPath;
};

class KitchenBook {
public:
    KitchenBook();

    /// Replaces everything with a snapshot-shaped document: "store_name", "currency_symbol",
    /// "kds_warning_minutes", "kds_urgent_minutes", "show_paid_badge_on_kds", "products",
    /// "categories", "kitchen_orders" (a ticket may give "age_minutes" instead of
    /// "created_at"), and any other key, which is passed through into every snapshot.
    /// Throws MalformedRecord for a record of the wrong shape.
    void load(const boost::json::object& document);
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }

    QString storeName() const { return _storeName; }
    QString currencySymbol() const { return _currencySymbol; }
    void setStandbyUrl(const QString& url) { _standbyUrl = url; }
    void addMedia(const MediaFile& file);
    const MediaFile* media(const QString& name) const;

    /// The full snapshot the master hands to displays.
    boost::json::object snapshot() const;
    /// The calling board a TV shows: tickets in preparation and ready.
    boost::json::object tvBoard() const;

    const QList<KitchenOrder>& tickets() const { return _tickets; }
    const QList<Product>& products() const { return _products; }
    std::optional<KitchenOrder> ticket(const QString& id) const;

    /// A new ticket from the till: stored, announced with "KITCHEN_ORDER_NEW".
    SimEvent addTicket(const KitchenOrder& order);

    // The kitchen writes; `body` is the display's JSON body.
    WriteOutcome bump(const QString& orderId, const boost::json::object& body);
    WriteOutcome toggleItem(const QString& orderId, const QString& itemId, const boost::json::object& body);
    WriteOutcome recall(const QString& orderId, const boost::json::object& body);
    WriteOutcome reprint(const QString& orderId, const boost::json::object& body);
    WriteOutcome set86(const boost::json::object& body);

    int reprintCount(const QString& orderId) const { return _reprints.value(orderId); }

private:
    int indexOf(const QString& orderId) const;
    QDateTime now() const { return _now(); }

    std::function<QDateTime()> _now;
    QString _storeName;
    QString _currencySymbol;
    int _warningMinutes = 10;
    int _urgentMinutes = 20;
    bool _showPaidBadge = true;
    QString _standbyUrl;
    QList<Product> _products;
    boost::json::array _categories;
    QList<KitchenOrder> _tickets;
    boost::json::object _passThrough;
    QList<MediaFile> _media;
    QHash<QString, int> _reprints;
};
