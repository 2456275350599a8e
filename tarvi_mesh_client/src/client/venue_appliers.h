#pragma once
// Appliers of the venue and menu records the master sends for its other satellite kinds (waiter
// terminals, ordering kiosk, TV board): waiter settings, the visual identity, the floor plan,
// open tabs, billiard sessions and the menu options, plus the waiter's "table ready" alert,
// which reaches the kitchen board through the ready stream.
//
// Snapshot steps read only their own keys and change nothing when a key is absent or not of the
// shape they need. A record of the wrong kind throws tarvi::json::MalformedRecord, which stops
// the snapshot (or ends the event handler) at that point; only the visual identity of a snapshot
// has its own guard. Lists are replaced as a whole and the maps are implicitly shared values, so
// nothing handed out before changes under its reader. Nothing here notifies: the caller does.

#include "client/satellite_data.h"
#include "models/cart_item.h"
#include "models/restaurant/product_modifier_model.h"

#include <QDateTime>
#include <QList>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <functional>
#include <initializer_list>
#include <string_view>

namespace VenueAppliers {

// --- snapshot steps, in the order the snapshot applies them ---

/// "kiosk_tpe_enabled", "kiosk_allow_counter_pay", "kiosk_require_tent_number": read as flags,
/// not kept.
void applyKioskFlags(const boost::json::object& snapshot);
/// The four table-access keys the snapshot carries (not null) overwrite the held settings; the
/// others keep their values.
void applyTableAccess(SatelliteData& data, const boost::json::object& snapshot);
/// The eight "waiter_pay_*" keys the snapshot carries (not null) overwrite the held settings.
void applyWaiterPay(SatelliteData& data, const boost::json::object& snapshot);
/// "kiosk_auto_reset_seconds": a number read as an integer, not kept.
void applyKioskAutoReset(const boost::json::object& snapshot);
/// "visual_identity" (an object) replaces the identity. An unreadable identity is logged as
/// "visual_identity parse error: " + error and the held one stays; it never throws.
void applyVisualIdentity(SatelliteData& data, const boost::json::object& snapshot, ApplyEffects& effects);
/// "floors" (a list): every object read as a Floor, "is_active" booleans taken as 1/0; not kept.
void applyFloors(const boost::json::object& snapshot);
/// "tables" (a list): the tables become its objects, in order.
void applyTables(SatelliteData& data, const boost::json::object& snapshot);
/// "modifier_groups" (a list): read with parseModifierGroups; not kept.
void applyModifierGroups(const boost::json::object& snapshot);
/// "open_order_tabs" (a list): every tab, header and version is dropped, then each object is
/// applied with upsertOpenTab.
void applyOpenOrderTabs(SatelliteData& data, const boost::json::object& snapshot, ApplyEffects& effects);
/// "open_table_versions" (an object) is merged into the held versions: trimmed non-empty keys,
/// values that are integers (or decimal integer texts) above 0.
void applyOpenTableVersions(SatelliteData& data, const boost::json::object& snapshot);
/// "billiard_sessions" (a list): the sessions become its objects, in order.
void applyBilliardSessions(SatelliteData& data, const boost::json::object& snapshot);
/// "combo_menus", then "pricing_rules" (lists): every object read; not kept.
void applyCombosAndPricing(const boost::json::object& snapshot);

// --- event handlers ---

/// "VISUAL_IDENTITY_UPDATED": the payload is the new identity; its "media_manifest" list goes to
/// `effects.mediaManifest` for the media cache. An unreadable identity throws.
void applyVisualIdentityUpdated(SatelliteData& data, const boost::json::object& payload, ApplyEffects& effects);
/// "TABLE_UPDATED": a payload with a "floors" or "tables" list is a snapshot and goes to
/// `applySnapshot`; otherwise its "table" object (or the payload itself), when its "id" is not
/// empty, replaces the table of that id or is appended. A table that becomes free loses its
/// ready alert. A payload that is not an object is ignored.
void applyTableUpdated(SatelliteData& data, const boost::json::value& payload,
    const std::function<void(const boost::json::object&)>& applySnapshot);
/// "OPEN_TAB_UPDATED": stores the tab's lines ("items", else the JSON text "items_json"), its
/// header (the map without the lines) and its "tab_version", under the trimmed "table_id" (else
/// "id"); a tab without either is ignored. An "open_table_versions" object is merged too.
void upsertOpenTab(SatelliteData& data, const boost::json::object& tab, ApplyEffects& effects);
/// "OPEN_TAB_DELETED": removes the tab, header, version and ready alert of the trimmed
/// "table_id"; without one, of the first tab (in arrival order) whose table id or header "id"
/// equals the trimmed "id".
void deleteOpenTab(SatelliteData& data, const boost::json::object& payload);
/// "MODIFIERS_UPDATED": a list of groups, or an object with a "modifier_groups" list, is read;
/// not kept. Anything else is ignored.
void applyModifiersUpdated(const boost::json::value& payload);
/// "BILLIARD_UPDATED": a list (or an object's "billiard_sessions" list) replaces the sessions;
/// another object's "session" (or the object itself), when its "id" is not empty, replaces the
/// session of that id in place or is appended. Anything else is ignored.
void applyBilliardUpdated(SatelliteData& data, const boost::json::value& payload);
/// "WAITER_TABLE_READY_ALERT": flags the trimmed "table_id" as ready, then announces a ticket
/// as ready: the "order" object (replacing the held ticket); else the held ticket "order_id",
/// turned ready; else a placeholder ticket created at `now` that is never held (id "order_id",
/// or "alert_" + `now` in milliseconds since the epoch; number "#PRETS" unless "order_number").
void applyWaiterTableReadyAlert(
    SatelliteData& data, const boost::json::object& payload, const QDateTime& now, ApplyEffects& effects);

// --- shared steps ---

/// The lines of one tab: every object of `lines`, with "product_id", "unit_price_ttc" and
/// "quantity" taken from numbers or numeric texts, and the catalog product of that id (or a
/// placeholder built from the line). A line that cannot be read is skipped and logged as
/// "CartItem parse skipped: " + error.
QList<CartItem> parseCartItemsList(const SatelliteData& data, const boost::json::array& lines, ApplyEffects& effects);
/// Every object of `groups` as a ModifierGroup with its "modifiers" (booleans of "is_required"
/// and "is_default" taken as 1/0). Throws MalformedRecord for a value of the wrong kind.
QList<ModifierGroup> parseModifierGroups(const boost::json::array& groups);
/// A copy of `map` in which each of `keys` holding a boolean holds 1 (true) or 0 (false).
boost::json::object normalizeBoolInts(const boost::json::object& map, std::initializer_list<std::string_view> keys);

} // namespace VenueAppliers
