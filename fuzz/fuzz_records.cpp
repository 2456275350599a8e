// Arbitrary bytes, parsed as JSON, fed to every record reader. A reader may refuse a record
// with MalformedRecord; anything else (a crash, a sanitizer report, another exception, a
// writer/reader round trip that changes a record) is a fault.
#include "models/cart_item.h"
#include "models/hospitality_promotions.h"
#include "models/kitchen_order_model.h"
#include "models/pos_category.h"
#include "models/product.h"
#include "models/restaurant/billiard_model.h"
#include "models/restaurant/floor_plan_model.h"
#include "models/restaurant/product_modifier_model.h"
#include "models/restaurant/table_access_policy.h"
#include "models/restaurant/visual_identity_model.h"
#include "models/restaurant/waiter_pay_config.h"
#include "models/satellite_mesh_models.h"
#include "json/lenient.h"

#include <cstdint>
#include <cstdlib>

namespace bj = boost::json;
using tarvi::json::MalformedRecord;

namespace {

// Ends the process with abort instead of throwing, so a failed check cannot be swallowed by
// tolerant or any other handler.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Absorbs one refusal and goes no further: a throw abandons the rest of that lambda only. That is
// why each reader gets a call of its own, so a refusal by one does not keep the next from seeing
// the object.
template<typename Fn> void tolerant(Fn&& fn)
{
    try {
        fn();
    } catch (const MalformedRecord&) {
    }
}

// A record written by its writer reads back equal.
template<typename Record> void roundTrips(const Record& record)
{
    // Compares the reread record with the one first read, not with the input object, so keys the
    // reader ignores or normalises do not count as a difference.
    check(Record::fromMap(record.toMap()) == record);
}

// The object is not matched to a record type first. Each reader has to cope with keys and kinds
// that were meant for another record.
void readEveryRecord(const bj::object& o)
{
    tolerant([&] { roundTrips(KitchenOrder::fromMap(o)); });
    tolerant([&] { roundTrips(KitchenOrderItem::fromMap(o)); });
    tolerant([&] {
        const auto p = Product::fromMap(o);
        roundTrips(p);
        // A cart item needs a product, so this runs only after the product was read and its round
        // trip held. Results of toMap are discarded here and below; the call is made to exercise
        // the writer.
        tolerant([&] { CartItem::fromMap(o, p).toMap(); });
    });
    tolerant([&] { PosCategory::fromMap(o); });
    tolerant([&] {
        QList<ProductModifier> modifiers;
        // A missing, null or non-list "modifiers" leaves the list empty and the group is still
        // read. Elements that are not objects are skipped.
        if (const auto* list = tarvi::json::field(o, "modifiers"); list && list->is_array())
            for (const auto& m : list->get_array())
                if (m.is_object())
                    modifiers.append(ProductModifier::fromMap(m.get_object()));
        ModifierGroup::fromMap(o, modifiers);
    });
    tolerant([&] { ProductModifier::fromMap(o).toMap(); });
    tolerant([&] { ComboMenu::fromMap(o); });
    tolerant([&] { ComboSlot::fromMap(o); });
    tolerant([&] { PricingRule::fromMap(o); });
    tolerant([&] { roundTrips(Floor::fromMap(o)); });
    tolerant([&] { roundTrips(RestaurantTable::fromMap(o)); });
    tolerant([&] { BilliardSession::fromMap(o).toMap(); });
    tolerant([&] { WaiterPayConfig::fromMap(o).toMap(); });
    tolerant([&] { TableAccessConfig::fromMap(o).toMap(); });
    tolerant([&] { RestaurantVisualIdentity::fromMap(o).toJson(); });
    tolerant([&] { KioskPromoBanner::fromMap(o).toMap(); });
    // The token stands outside tolerant, so a MalformedRecord from it would escape as a failure.
    // Encoding and decoding must give back an equal token even when the object holds none of its
    // fields.
    const auto lease = LanLeaseToken::fromJson(o);
    const auto decoded = LanLeaseToken::decodeToken(lease.encodeToken());
    check(decoded && *decoded == lease);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The text helpers and the token decoder take any text.
    const QString asText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    tarvi::json::parseIsoDateTime(text);
    tarvi::json::parseDecimalInt(QStringView(asText));
    tarvi::json::parseReal(QStringView(asText));
    LanLeaseToken::decodeToken(asText);

    const auto value = tarvi::json::parseJson(text);
    // The quick reader of plain text lists agrees with the full parser whenever it answers.
    if (const auto plain = tarvi::json::plainStringList(text)) {
        // The comparison runs one way: an answer demands an equal full parse, while no answer
        // demands nothing. Sizes are compared first so that the loop below stays inside the parsed
        // array.
        check(value && value->is_array() && value->get_array().size() == plain->size);
        for (std::size_t i = 0; i < plain->size; ++i)
            check(value->get_array()[i].is_string()
                && std::string_view(value->get_array()[i].get_string()) == plain->items[i]);
    }
    if (!value)
        return 0;
    ModifierGroup::parseProductIds(*value);
    tarvi::json::textForm(*value);
    // An object is read whole and then one level down, so {"a":{"b":1}} reaches the readers twice.
    // A list found one level down is tried as kitchen orders only.
    if (const auto* o = value->if_object()) {
        readEveryRecord(*o);
        for (const auto& kv : *o)
            if (const auto* inner = kv.value().if_object())
                readEveryRecord(*inner);
            else if (const auto* list = kv.value().if_array())
                tolerant([&] { KitchenOrder::listFromJson(*list); });
    } else if (const auto* list = value->if_array()) {
        tolerant([&] { KitchenOrder::listFromJson(*list); });
        // Elements are also read singly, so each object reaches all readers even when listFromJson
        // refused the list because of another element.
        for (const auto& e : *list)
            if (const auto* inner = e.if_object())
                readEveryRecord(*inner);
    }
    return 0;
}
