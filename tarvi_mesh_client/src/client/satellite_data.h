#pragma once
// Everything a satellite holds of what the master sent: store settings, catalog, kitchen tickets
// and the venue records of the master's other satellite kinds. The appliers (snapshot, kitchen,
// catalog and venue events) change it; the client owns one and hands out its lists, which are
// implicitly shared values: replacing a list never changes one handed out before.

#include "models/cart_item.h"
#include "models/kitchen_order_model.h"
#include "models/pos_category.h"
#include "models/product.h"
#include "models/restaurant/billiard_model.h"
#include "models/restaurant/floor_plan_model.h"
#include "models/restaurant/table_access_policy.h"
#include "models/restaurant/visual_identity_model.h"
#include "models/restaurant/waiter_pay_config.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <utility>

/// The header map of one open tab, kept in the order tabs arrived (deleting by a tab's own id
/// walks them in that order).
struct OpenTabHeader {
    QString tableId;
    boost::json::object header;
};

struct SatelliteData {
    QString storeName; // as sent by the master; the client's getter adds the fallbacks
    std::optional<QString> currencySymbol;
    int kdsWarningMinutes = 8;
    int kdsUrgentMinutes = 15;
    bool showPaidBadgeOnKds = true;
    std::optional<QString> standbySecondaryHostUrl;
    QStringList failoverCandidates;

    QList<Product> products;
    QStringList categories;
    QList<PosCategory> posCategories;

    QList<KitchenOrder> kitchenOrders; // in arrival order
    QSet<QString> readyAlertTableIds;

    TableAccessConfig tableAccessConfig;
    WaiterPayConfig waiterPayConfig;
    RestaurantVisualIdentity visualIdentity = RestaurantVisualIdentity::defaults();
    QList<RestaurantTable> tables;
    QHash<QString, QList<CartItem>> openTabs;
    QList<OpenTabHeader> openTabMetadata;
    QHash<QString, qint64> openTableVersions;
    QList<BilliardSession> billiardSessions;

    std::optional<QDateTime> lastSnapshotAt;
};

/// What applying a message did beyond changing the data: tickets to announce on the client's
/// streams, work the client must start, lines for its log.
struct ApplyEffects {
    QList<KitchenOrder> newOrders; // for onNewKitchenOrder
    QList<KitchenOrder> readyOrders; // for onKitchenOrderReady
    bool refreshSnapshot = false; // the master asked for a catalog refresh
    std::optional<boost::json::array> mediaManifest; // to hand to the media cache
    std::optional<QString> currencySymbol; // new process-wide currency symbol
    QStringList logLines; // without the "[TarviSatelliteClient] " prefix
};
