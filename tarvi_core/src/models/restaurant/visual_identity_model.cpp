/*
 * Reads and writes the look of the kiosk and TV screens: brand texts, colours, layouts,
 * promotional banners and badges. The identity reader starts from default data, overrides it key
 * by key and calls the banner reader for each object in the banner list; the writer nests the
 * banners in the same way. Icon keys are checked against a fixed catalogue, which also resolves a
 * key to its icon name. Out-of-range durations and overlay values are clamped, and unknown fit,
 * alignment or icon words fall back to defaults. A malformed strict number in one banner ends the
 * reading of the whole identity, since nothing here catches the exception.
 */
#include "models/restaurant/visual_identity_model.h"

#include "json/lenient.h"

#include <QDateTime>
#include <boost/json/array.hpp>

#include <algorithm>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;
namespace json = tarvi::json;
namespace bj = boost::json;

// --- badge icon catalogue ---------------------------------------------------------------------

const QList<KioskBadgeIconOption>& KioskBadgeIconOption::catalog()
{
    // Each row holds the key, the French label, the group heading and the icon name. Keys must
    // stay unique, because the lookup returns the first match. Renaming a key makes banners that
    // hold the old one fall back to their default icon when read. The list is built on the first
    // call and lives until the program ends, so references and pointers into it stay valid.
    static const QList<KioskBadgeIconOption> options {
        {u"fire"_s, u"Star / Chaud"_s, u"Promos"_s, u"local_fire_department"_s},
        {u"star"_s, u"Étoile"_s, u"Promos"_s, u"star"_s},
        {u"sparkles"_s, u"Nouveau"_s, u"Promos"_s, u"auto_awesome"_s},
        {u"bolt"_s, u"Express"_s, u"Promos"_s, u"bolt"_s},
        {u"percent"_s, u"Promo %"_s, u"Promos"_s, u"percent"_s},
        {u"offer"_s, u"Étiquette"_s, u"Promos"_s, u"local_offer"_s},
        {u"verified"_s, u"Certifié"_s, u"Promos"_s, u"verified"_s},
        {u"crown"_s, u"Premium"_s, u"Promos"_s, u"workspace_premium"_s},
        {u"gift"_s, u"Cadeau"_s, u"Promos"_s, u"card_giftcard"_s},
        {u"trophy"_s, u"Top N°1"_s, u"Promos"_s, u"emoji_events"_s},
        {u"burger"_s, u"Burger"_s, u"Plats"_s, u"lunch_dining"_s},
        {u"pizza"_s, u"Pizza"_s, u"Plats"_s, u"local_pizza"_s},
        {u"kebab"_s, u"Tacos / Grill"_s, u"Plats"_s, u"kebab_dining"_s},
        {u"grill"_s, u"Barbecue"_s, u"Plats"_s, u"outdoor_grill"_s},
        {u"fastfood"_s, u"Menu Duo"_s, u"Plats"_s, u"fastfood"_s},
        {u"ramen"_s, u"Bol / Pâtes"_s, u"Plats"_s, u"ramen_dining"_s},
        {u"rice"_s, u"Wok / Riz"_s, u"Plats"_s, u"rice_bowl"_s},
        {u"restaurant"_s, u"Cuisine"_s, u"Plats"_s, u"restaurant"_s},
        {u"menu"_s, u"Carte"_s, u"Plats"_s, u"restaurant_menu"_s},
        {u"bakery"_s, u"Boulangerie"_s, u"Plats"_s, u"bakery_dining"_s},
        {u"setmeal"_s, u"Assiette"_s, u"Plats"_s, u"set_meal"_s},
        {u"egg"_s, u"Petit-Déj"_s, u"Plats"_s, u"egg_alt"_s},
        {u"coffee"_s, u"Café"_s, u"Boissons"_s, u"local_cafe"_s},
        {u"espresso"_s, u"Espresso"_s, u"Boissons"_s, u"coffee"_s},
        {u"drink"_s, u"Boisson"_s, u"Boissons"_s, u"local_drink"_s},
        {u"cocktail"_s, u"Cocktail"_s, u"Boissons"_s, u"local_bar"_s},
        {u"smoothie"_s, u"Smoothie"_s, u"Boissons"_s, u"blender"_s},
        {u"cake"_s, u"Pâtisserie"_s, u"Boissons"_s, u"cake"_s},
        {u"icecream"_s, u"Glace"_s, u"Boissons"_s, u"icecream"_s},
        {u"cookie"_s, u"Cookie"_s, u"Boissons"_s, u"cookie"_s},
        {u"wine"_s, u"Signature"_s, u"Boissons"_s, u"wine_bar"_s},
        {u"lounge"_s, u"Lounge"_s, u"Boissons"_s, u"nightlife"_s},
        {u"dinein"_s, u"Sur Place"_s, u"Service"_s, u"table_restaurant"_s},
        {u"takeaway"_s, u"À Emporter"_s, u"Service"_s, u"takeout_dining"_s},
        {u"bag"_s, u"Panier"_s, u"Service"_s, u"shopping_bag"_s},
        {u"delivery"_s, u"Livraison"_s, u"Service"_s, u"delivery_dining"_s},
        {u"clock"_s, u"Rapide"_s, u"Service"_s, u"schedule"_s},
        {u"timer"_s, u"Limité"_s, u"Service"_s, u"timer"_s},
        {u"group"_s, u"Famille"_s, u"Service"_s, u"groups"_s},
        {u"favorite"_s, u"Cœur"_s, u"Service"_s, u"favorite"_s},
        {u"thumbup"_s, u"Parfait"_s, u"Service"_s, u"thumb_up"_s},
        {u"celebration"_s, u"Spécial"_s, u"Service"_s, u"celebration"_s},
        {u"sell"_s, u"Prix"_s, u"Qualité"_s, u"sell"_s},
        {u"payments"_s, u"Tarif"_s, u"Qualité"_s, u"payments"_s},
        {u"savings"_s, u"Économie"_s, u"Qualité"_s, u"savings"_s},
        {u"eco"_s, u"Frais / Bio"_s, u"Qualité"_s, u"eco"_s},
        {u"spa"_s, u"Healthy"_s, u"Qualité"_s, u"spa"_s},
        {u"spicy"_s, u"Épicé"_s, u"Qualité"_s, u"whatshot"_s},
        {u"cold"_s, u"Glacé"_s, u"Qualité"_s, u"ac_unit"_s},
        {u"sunny"_s, u"Terrasse"_s, u"Qualité"_s, u"wb_sunny"_s},
        {u"night"_s, u"Soirée"_s, u"Qualité"_s, u"dark_mode"_s},
        {u"diamond"_s, u"Luxe"_s, u"Qualité"_s, u"diamond"_s},
    };
    return options;
}

namespace {

// Compares keys exactly, with case: "fire" is found, "Fire" is not. The result points into the
// static catalogue, so the caller must not delete it; nullptr means there is no such key.
const KioskBadgeIconOption* findOption(QStringView key)
{
    const auto& options = KioskBadgeIconOption::catalog();
    const auto it
        = std::find_if(options.cbegin(), options.cend(), [key](const KioskBadgeIconOption& o) { return o.key == key; });
    return it == options.cend() ? nullptr : &*it;
}

// The value's text form when it is exactly one of `allowed`, else the fallback.
QString oneOf(const bj::value* v, std::initializer_list<QStringView> allowed, const QString& fallback)
{
    // The comparison respects case, so "fitWidth" is accepted while "fitwidth" gives the fallback.
    const auto t = json::optText(v);
    if (t && std::find(allowed.begin(), allowed.end(), QStringView(*t)) != allowed.end())
        return *t;
    return fallback;
}

// An icon key: the trimmed value when it is "auto", "none" or a catalogue key, else the fallback.
QString iconKey(const bj::value* v, const QString& fallback)
{
    // "auto" and "none" are accepted by name because the catalogue has no rows for them. An
    // unknown key is replaced by the fallback rather than kept.
    const auto t = json::optTrimmedText(v);
    if (t && (*t == u"auto" || *t == u"none" || findOption(*t)))
        return *t;
    return fallback;
}

// Text → text entries whose value is present.
QMap<QString, QString> textMap(const bj::value* v)
{
    // Anything other than an object gives an empty map. Entries end up sorted by key, so the order
    // in which they were sent is not kept.
    QMap<QString, QString> out;
    if (const auto* o = v ? v->if_object() : nullptr)
        for (const auto& kv : *o)
            if (!kv.value().is_null())
                out.insert(QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size())), json::textForm(kv.value()));
    return out;
}

// Product id → badge text: keys that are decimal integers, values with a non-empty text form.
QMap<qint64, QString> badgeMap(const bj::value* v)
{
    QMap<qint64, QString> out;
    if (const auto* o = v ? v->if_object() : nullptr) {
        for (const auto& kv : *o) {
            // A key that is not a decimal integer drops only its own entry. Should two keys parse
            // to the same id, the later one replaces the earlier.
            const auto id = json::parseDecimalInt(std::string_view(kv.key().data(), kv.key().size()));
            if (!id || kv.value().is_null())
                continue;
            // An empty badge is left out altogether, so an id found in the map has text to show.
            QString badge = json::textForm(kv.value());
            if (!badge.isEmpty())
                out.insert(*id, std::move(badge));
        }
    }
    return out;
}

// Counterpart of textMap. Entries are written in the map's key order, so equal maps give the same
// output.
bj::object writeMap(const QMap<QString, QString>& map)
{
    bj::object o;
    o.reserve(std::size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The string view below only borrows these bytes, so they are held in a local while the
        // object copies the key.
        const QByteArray key = it.key().toUtf8();
        o[bj::string_view(key.constData(), std::size_t(key.size()))] = json::toValue(it.value());
    }
    return o;
}

// Counterpart of badgeMap: JSON keys must be texts, so id 42 is written as "42", which the reader
// parses back to 42.
bj::object writeMap(const QMap<qint64, QString>& map)
{
    bj::object o;
    o.reserve(std::size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        o[std::to_string(it.key())] = json::toValue(it.value());
    return o;
}

} // namespace

// --- promotional banners ----------------------------------------------------------------------

KioskPromoBanner KioskPromoBanner::fromMap(const bj::object& map)
{
    // The struct's initial values are the defaults; most optional keys pass the field's own
    // current value as the fallback.
    KioskPromoBannerData d;
    const auto id = json::optText(map, "id");
    // Without an id the clock supplies one, so reading the same map again later gives a different
    // id, and the two banners compare unequal. Send an id when it has to stay stable.
    d.id = id ? *id : u"banner_"_s + QString::number(QDateTime::currentMSecsSinceEpoch());
    d.title = json::text(map, "title");
    d.subtitle = json::text(map, "subtitle");
    d.badgeText = json::text(map, "badge_text");
    d.priceText = json::text(map, "price_text");
    d.imagePath = json::optText(map, "image_path");
    d.gradientStartHex = json::text(map, "gradient_start_hex", d.gradientStartHex);
    d.gradientEndHex = json::text(map, "gradient_end_hex", d.gradientEndHex);
    d.linkedCategory = json::optText(map, "linked_category");
    // Uses another helper than the identity's own switches, which go through isNotFalse, so do not
    // swap one for the other without comparing their rules.
    d.isActive = json::isNotSwitchedOff(json::field(map, "is_active"));
    d.mediaType = json::text(map, "media_type", d.mediaType);
    d.transitionStyle = json::text(map, "transition_style", d.transitionStyle);
    d.titleAnimation = json::text(map, "title_animation", d.titleAnimation);
    // Clamped while still 64 bits wide, so the cast to int cannot overflow. Absent gives 6, 1
    // gives 3 and 60 gives 20.
    d.durationSeconds = int(std::clamp<qint64>(json::strictInt(map, "duration_seconds", 6), 3, 20));
    // The upper bound keeps the overlay from becoming fully opaque: 1.0 gives 0.85 and -0.2 gives
    // 0.0.
    d.overlayDarkness = std::clamp(json::strictReal(map, "overlay_darkness", 0.48), 0.0, 0.85);
    d.linkedProductId = json::lenientInt(map, "linked_product_id");
    // The default is read as the fallback before the result is assigned, so an unlisted word
    // leaves the field as it was.
    d.mediaFit
        = oneOf(json::field(map, "media_fit"), {u"contain", u"fill", u"fitWidth", u"fitHeight", u"cover"}, d.mediaFit);
    d.mediaAlignment = oneOf(json::field(map, "media_alignment"), {u"top", u"bottom", u"center"}, d.mediaAlignment);
    // Both icons share one rule: a catalogue key, "auto" or "none" is kept, and anything else
    // leaves the default.
    d.badgeIcon = iconKey(json::field(map, "badge_icon"), d.badgeIcon);
    d.priceIcon = iconKey(json::field(map, "price_icon"), d.priceIcon);
    return KioskPromoBanner(std::move(d));
}

bj::object KioskPromoBanner::toMap() const
{
    const auto& d = data();
    bj::object m;
    // Matches the twenty keys below, all of which are written even when an optional field is
    // empty. Raise it when adding a key; it only saves regrowth.
    m.reserve(20);
    m["id"] = json::toValue(d.id);
    m["title"] = json::toValue(d.title);
    m["subtitle"] = json::toValue(d.subtitle);
    m["badge_text"] = json::toValue(d.badgeText);
    m["price_text"] = json::toValue(d.priceText);
    m["image_path"] = json::toValue(d.imagePath);
    m["gradient_start_hex"] = json::toValue(d.gradientStartHex);
    m["gradient_end_hex"] = json::toValue(d.gradientEndHex);
    m["linked_category"] = json::toValue(d.linkedCategory);
    m["is_active"] = d.isActive;
    m["media_type"] = json::toValue(d.mediaType);
    m["transition_style"] = json::toValue(d.transitionStyle);
    m["title_animation"] = json::toValue(d.titleAnimation);
    // The explicit 64-bit type selects the JSON integer kind.
    m["duration_seconds"] = std::int64_t(d.durationSeconds);
    m["overlay_darkness"] = d.overlayDarkness;
    m["linked_product_id"] = json::toValue(d.linkedProductId);
    m["media_fit"] = json::toValue(d.mediaFit);
    m["media_alignment"] = json::toValue(d.mediaAlignment);
    m["badge_icon"] = json::toValue(d.badgeIcon);
    m["price_icon"] = json::toValue(d.priceIcon);
    return m;
}

// Gives the icon name for a catalogue key, so "burger" gives "lunch_dining". "auto" and "none" are
// valid banner values but not catalogue keys, so they give no result and the caller has to handle
// them first.
std::optional<QString> KioskPromoBanner::resolveIconByKey(QStringView key)
{
    if (const auto* option = findOption(key))
        return option->icon;
    return std::nullopt;
}

const QList<KioskPromoBanner>& KioskPromoBanner::defaultBanners()
{
    // These banners are built directly, without fromMap, so its clamping and word checks do not
    // run: values written here must already be valid. The initialisers must follow the order in
    // which the struct declares its fields, and fields left out keep their initial values. The ids
    // are fixed, so they do not change from run to run.
    static const QList<KioskPromoBanner> banners {
        KioskPromoBanner({
            .id = u"promo_signature_menu"_s,
            .title = u"MENU SIGNATURE XL"_s,
            .subtitle = u"Préparé à la commande avec ingrédients frais, accompagnement croustillant et boisson"_s,
            .badgeText = u"OFFRE SIGNATURE"_s,
            .priceText = u"Menu Complet"_s,
            .gradientStartHex = u"#DC2626"_s,
            .gradientEndHex = u"#7F1D1D"_s,
            .transitionStyle = u"kenBurns"_s,
            .titleAnimation = u"slideUp"_s,
        }),
        KioskPromoBanner({
            .id = u"promo_chef_special"_s,
            .title = u"CRÉATION DU CHEF"_s,
            .subtitle = u"Personnalisez votre recette avec nos sauces maison et suppléments affinés"_s,
            .badgeText = u"NOUVEAUTÉ"_s,
            .priceText = u"Édition Limitée"_s,
            .gradientStartHex = u"#EA580C"_s,
            .gradientEndHex = u"#7C2D12"_s,
            .transitionStyle = u"zoomFade"_s,
            .titleAnimation = u"popImpact"_s,
        }),
        KioskPromoBanner({
            .id = u"promo_fast_pickup"_s,
            .title = u"COMMANDE EXPRESS SUR BORNE"_s,
            .subtitle = u"Commandez en quelques secondes sans file d'attente et suivez votre numéro à l'écran"_s,
            .badgeText = u"ZÉRO ATTENTE"_s,
            .priceText = u"Sur Place & À Emporter"_s,
            .gradientStartHex = u"#059669"_s,
            .gradientEndHex = u"#064E3B"_s,
            .transitionStyle = u"slide"_s,
            .titleAnimation = u"shimmer"_s,
        }),
    };
    return banners;
}

// --- visual identity --------------------------------------------------------------------------

RestaurantVisualIdentity RestaurantVisualIdentity::defaults()
{
    // The defaults are the initial values of the data struct, so change them there and the
    // reader's fallbacks follow.
    return RestaurantVisualIdentity();
}

RestaurantVisualIdentity RestaurantVisualIdentity::fromMap(const bj::object& map)
{
    // Starts from the defaults, so a missing text or number keeps the value already in its field.
    RestaurantVisualIdentityData d;
    // Captures the map by reference, which is enough because the lambda is used only inside this
    // call.
    auto onUnlessFalse = [&map](std::string_view key) { return json::isNotFalse(json::field(map, key)); };

    d.brandName = json::text(map, "brand_name", d.brandName);
    d.brandSlogan = json::text(map, "brand_slogan", d.brandSlogan);
    d.logoPath = json::optText(map, "logo_path");
    d.presetId = json::text(map, "preset_id", d.presetId);
    d.primaryColorHex = json::text(map, "primary_color_hex", d.primaryColorHex);
    d.secondaryColorHex = json::text(map, "secondary_color_hex", d.secondaryColorHex);
    d.backgroundStyle = json::text(map, "background_style", d.backgroundStyle);
    d.cardBorderRadius = json::strictReal(map, "card_border_radius", d.cardBorderRadius);
    d.welcomeHeadline = json::text(map, "welcome_headline", d.welcomeHeadline);
    d.ctaButtonText = json::text(map, "cta_button_text", d.ctaButtonText);
    d.dineInTitle = json::text(map, "dine_in_title", d.dineInTitle);
    d.dineInSubtitle = json::text(map, "dine_in_subtitle", d.dineInSubtitle);
    d.takeawayTitle = json::text(map, "takeaway_title", d.takeawayTitle);
    d.takeawaySubtitle = json::text(map, "takeaway_subtitle", d.takeawaySubtitle);
    d.showAttractCarousel = onUnlessFalse("show_attract_carousel");
    d.showCatalogTopBanner = onUnlessFalse("show_catalog_top_banner");
    // Read as 64 bits and then narrowed through saturatedInt, not a plain cast. Unlike a banner's
    // duration, it has no narrower range applied here.
    d.carouselIntervalSeconds
        = json::saturatedInt(json::strictInt(map, "carousel_interval_seconds", d.carouselIntervalSeconds));
    // A missing key, a value that is not a list and an empty list all leave the default banners in
    // place. Sending an empty list therefore does not remove them.
    if (const auto* banners = json::field(map, "promo_banners");
        banners && banners->is_array() && !banners->get_array().empty()) {
        // A non-empty list replaces the defaults even when none of its elements is a map.
        const auto& list = banners->get_array();
        // Without clearing, the received banners would be added after the defaults. The reserved
        // size is an upper limit, as elements that are not objects are skipped: a list of one
        // number and one object gives one banner.
        d.promoBanners.clear();
        d.promoBanners.reserve(qsizetype(list.size()));
        for (const auto& e : list)
            if (const auto* o = e.if_object())
                d.promoBanners.append(KioskPromoBanner::fromMap(*o));
    }
    // Assigned without a fallback, so a missing key gives an empty map here, whereas missing
    // banners keep their defaults. The same holds for the subtitles and product badges.
    d.categoryEmojis = textMap(json::field(map, "category_emojis"));
    d.categorySubtitles = textMap(json::field(map, "category_subtitles"));
    d.productBadges = badgeMap(json::field(map, "product_badges"));
    d.showCaloriesOrPrepTime = onUnlessFalse("show_calories_or_prep_time");
    d.upsellEnabled = onUnlessFalse("upsell_enabled");
    d.upsellTitle = json::text(map, "upsell_title", d.upsellTitle);
    d.upsellCategory = json::optText(map, "upsell_category");
    d.logoFrameStyle = json::text(map, "logo_frame_style", d.logoFrameStyle);
    d.logoScale = json::text(map, "logo_scale", d.logoScale);
    d.showBrandNameUnderLogo = onUnlessFalse("show_brand_name_under_logo");
    d.attractLayout = json::text(map, "attract_layout", d.attractLayout);
    d.kioskMenuLayout = json::text(map, "kiosk_menu_layout", d.kioskMenuLayout);
    d.typographyStyle = json::text(map, "typography_style", d.typographyStyle);
    d.ctaButtonStyle = json::text(map, "cta_button_style", d.ctaButtonStyle);
    d.attractBackgroundImagePath = json::optText(map, "attract_background_image_path");
    // Same limits as a banner's overlay: 0.9 is lowered to 0.85, and a negative value is raised to
    // 0.0.
    d.attractOverlayOpacity
        = std::clamp(json::strictReal(map, "attract_overlay_opacity", d.attractOverlayOpacity), 0.0, 0.85);
    d.tvUseBrandIdentity = onUnlessFalse("tv_use_brand_identity");
    d.tvTickerMessage = json::text(map, "tv_ticker_message", d.tvTickerMessage);
    return RestaurantVisualIdentity(std::move(d));
}

bj::object RestaurantVisualIdentity::toMap() const
{
    const auto& d = data();
    // The banners are written first, in display list order, into an array that is later moved into
    // the result.
    bj::array banners;
    banners.reserve(std::size_t(d.promoBanners.size()));
    for (const auto& banner : d.promoBanners)
        banners.push_back(banner.toMap());

    bj::object m;
    // Matches the 36 keys below; raise it when adding one. The object keeps insertion order, so
    // the order of these statements is the order of the keys in the output.
    m.reserve(36);
    m["brand_name"] = json::toValue(d.brandName);
    m["brand_slogan"] = json::toValue(d.brandSlogan);
    m["logo_path"] = json::toValue(d.logoPath);
    m["preset_id"] = json::toValue(d.presetId);
    m["primary_color_hex"] = json::toValue(d.primaryColorHex);
    m["secondary_color_hex"] = json::toValue(d.secondaryColorHex);
    m["background_style"] = json::toValue(d.backgroundStyle);
    m["card_border_radius"] = d.cardBorderRadius;
    m["welcome_headline"] = json::toValue(d.welcomeHeadline);
    m["cta_button_text"] = json::toValue(d.ctaButtonText);
    m["dine_in_title"] = json::toValue(d.dineInTitle);
    m["dine_in_subtitle"] = json::toValue(d.dineInSubtitle);
    m["takeaway_title"] = json::toValue(d.takeawayTitle);
    m["takeaway_subtitle"] = json::toValue(d.takeawaySubtitle);
    m["show_attract_carousel"] = d.showAttractCarousel;
    m["show_catalog_top_banner"] = d.showCatalogTopBanner;
    m["carousel_interval_seconds"] = std::int64_t(d.carouselIntervalSeconds);
    // Moving avoids copying the whole array; `banners` must not be used after this.
    m["promo_banners"] = std::move(banners);
    // The map's key type selects the writeMap overload: texts for these two, product ids for the
    // badges.
    m["category_emojis"] = writeMap(d.categoryEmojis);
    m["category_subtitles"] = writeMap(d.categorySubtitles);
    m["product_badges"] = writeMap(d.productBadges);
    m["show_calories_or_prep_time"] = d.showCaloriesOrPrepTime;
    m["upsell_enabled"] = d.upsellEnabled;
    m["upsell_title"] = json::toValue(d.upsellTitle);
    m["upsell_category"] = json::toValue(d.upsellCategory);
    m["logo_frame_style"] = json::toValue(d.logoFrameStyle);
    m["logo_scale"] = json::toValue(d.logoScale);
    m["show_brand_name_under_logo"] = d.showBrandNameUnderLogo;
    m["attract_layout"] = json::toValue(d.attractLayout);
    m["kiosk_menu_layout"] = json::toValue(d.kioskMenuLayout);
    m["typography_style"] = json::toValue(d.typographyStyle);
    m["cta_button_style"] = json::toValue(d.ctaButtonStyle);
    m["attract_background_image_path"] = json::toValue(d.attractBackgroundImagePath);
    m["attract_overlay_opacity"] = d.attractOverlayOpacity;
    m["tv_use_brand_identity"] = d.tvUseBrandIdentity;
    m["tv_ticker_message"] = json::toValue(d.tvTickerMessage);
    return m;
}

// Serialises the same object that toMap builds, so a key added there appears here without further
// change.
QString RestaurantVisualIdentity::toJson() const
{
    // The serialised text is decoded as UTF-8, which keeps accented letters such as those in the
    // default French texts intact.
    return QString::fromStdString(json::serialize(toMap()));
}
