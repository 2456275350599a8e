#pragma once
// The venue's visual identity for its customer-facing screens (ordering kiosk, TV board): brand
// texts and colours, the attract screen's promotional banners, and the catalogue of badge icons
// a banner may carry. The kitchen display only keeps it for the master's other satellite kinds;
// the client starts with RestaurantVisualIdentity::defaults().

#include "models/shared_record.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <boost/json/object.hpp>

#include <optional>

/// One entry of the constant badge icon catalogue.
struct KioskBadgeIconOption {
    QString key {}; ///< what banners store in "badge_icon" / "price_icon"
    QString label {}; ///< French display text
    QString group {}; ///< French group name ("Promos", "Plats", "Boissons", "Service", "Qualité")
    QString icon {}; ///< Material icon name, rendered through the Material Icons font by ligature

    bool operator==(const KioskBadgeIconOption&) const = default;

    /// The 52 options, grouped, in the order the pickers show them.
    static const QList<KioskBadgeIconOption>& catalog();
};

struct KioskPromoBannerData {
    QString id {}; // the reader gives a banner without one "banner_" + the current epoch ms
    QString title {};
    QString subtitle {};
    QString badgeText {};
    QString priceText {};
    std::optional<QString> imagePath {};
    QString gradientStartHex = QStringLiteral("#B91C1C");
    QString gradientEndHex = QStringLiteral("#7F1D1D");
    std::optional<QString> linkedCategory {};
    bool isActive = true;
    QString mediaType = QStringLiteral("auto");
    QString transitionStyle = QStringLiteral("kenBurns");
    QString titleAnimation = QStringLiteral("slideUp");
    int durationSeconds = 6; // 3 to 20
    double overlayDarkness = 0.48; // 0 to 0.85
    std::optional<qint64> linkedProductId {};
    QString mediaFit = QStringLiteral("cover");
    QString mediaAlignment = QStringLiteral("center");
    QString badgeIcon = QStringLiteral("auto");
    QString priceIcon = QStringLiteral("none");

    bool operator==(const KioskPromoBannerData&) const = default;
};

/// One slide of the kiosk's attract carousel and catalogue top banner.
class KioskPromoBanner : public SharedRecord<KioskPromoBannerData> {
public:
    KioskPromoBanner() = default;
    explicit KioskPromoBanner(KioskPromoBannerData data)
        : SharedRecord(std::move(data))
    {
    }

    /// Reads a banner leniently: duration and darkness are clamped to their ranges, the media fit,
    /// alignment and icon keys outside their fixed sets fall back to their defaults. Throws
    /// tarvi::json::MalformedRecord when "duration_seconds" or "overlay_darkness" is not a number.
    static KioskPromoBanner fromMap(const boost::json::object& map);
    /// Writes the banner with the reader's keys, in field order (absent optionals as null).
    boost::json::object toMap() const;

    /// The Material icon name of a catalogue key (letter case counts); none for "", "none",
    /// "auto" and any key outside the catalogue.
    static std::optional<QString> resolveIconByKey(QStringView key);
    /// The three banners a venue shows until it sets its own.
    static const QList<KioskPromoBanner>& defaultBanners();

    TARVI_FIELD(id, QString)
    TARVI_FIELD(title, QString)
    TARVI_FIELD(subtitle, QString)
    TARVI_FIELD(badgeText, QString)
    TARVI_FIELD(priceText, QString)
    TARVI_FIELD(imagePath, std::optional<QString>)
    TARVI_FIELD(gradientStartHex, QString)
    TARVI_FIELD(gradientEndHex, QString)
    TARVI_FIELD(linkedCategory, std::optional<QString>)
    bool isActive() const { return data().isActive; }
    TARVI_FIELD(mediaType, QString)
    TARVI_FIELD(transitionStyle, QString)
    TARVI_FIELD(titleAnimation, QString)
    int durationSeconds() const { return data().durationSeconds; }
    double overlayDarkness() const { return data().overlayDarkness; }
    std::optional<qint64> linkedProductId() const { return data().linkedProductId; }
    TARVI_FIELD(mediaFit, QString)
    TARVI_FIELD(mediaAlignment, QString)
    TARVI_FIELD(badgeIcon, QString)
    TARVI_FIELD(priceIcon, QString)
};

struct RestaurantVisualIdentityData {
    QString brandName {};
    QString brandSlogan = QStringLiteral("Commandez facilement sur la borne et retirez au comptoir");
    std::optional<QString> logoPath {};
    QString presetId = QStringLiteral("burger_red_gold");
    QString primaryColorHex = QStringLiteral("#E11D48");
    QString secondaryColorHex = QStringLiteral("#F59E0B");
    QString backgroundStyle = QStringLiteral("warm_dark");
    double cardBorderRadius = 20.0;
    QString welcomeHeadline = QStringLiteral("BIENVENUE");
    QString ctaButtonText = QStringLiteral("TOUCHER POUR COMMANDER");
    QString dineInTitle = QStringLiteral("SUR PLACE");
    QString dineInSubtitle = QStringLiteral("Service à table ou sur plateau");
    QString takeawayTitle = QStringLiteral("À EMPORTER");
    QString takeawaySubtitle = QStringLiteral("Commande emballée prête à partir");
    bool showAttractCarousel = true;
    bool showCatalogTopBanner = true;
    int carouselIntervalSeconds = 5;
    QList<KioskPromoBanner> promoBanners = KioskPromoBanner::defaultBanners();
    QMap<QString, QString> categoryEmojis {};
    QMap<QString, QString> categorySubtitles {};
    QMap<qint64, QString> productBadges {}; // product id → badge text
    bool showCaloriesOrPrepTime = true;
    bool upsellEnabled = true;
    QString upsellTitle = QStringLiteral("Complétez votre commande en un geste");
    std::optional<QString> upsellCategory {};
    QString logoFrameStyle = QStringLiteral("none");
    QString logoScale = QStringLiteral("large");
    bool showBrandNameUnderLogo = true;
    QString attractLayout = QStringLiteral("cinemaFullscreen");
    QString kioskMenuLayout = QStringLiteral("leftRail");
    QString typographyStyle = QStringLiteral("modern");
    QString ctaButtonStyle = QStringLiteral("solid");
    std::optional<QString> attractBackgroundImagePath {};
    double attractOverlayOpacity = 0.45; // 0 to 0.85
    bool tvUseBrandIdentity = true;
    QString tvTickerMessage = QStringLiteral(
        "Bienvenue • Suivez l'avancement de votre commande à l'écran et présentez votre ticket au comptoir.");

    bool operator==(const RestaurantVisualIdentityData&) const = default;
};

/// The venue's identity as the master till sends it.
class RestaurantVisualIdentity : public SharedRecord<RestaurantVisualIdentityData> {
public:
    RestaurantVisualIdentity() = default;
    explicit RestaurantVisualIdentity(RestaurantVisualIdentityData data)
        : SharedRecord(std::move(data))
    {
    }

    /// The identity of a venue that has set nothing (the same as reading an empty map).
    static RestaurantVisualIdentity defaults();

    /// Reads the identity leniently. Flags are on unless the boolean false; a missing or empty
    /// banner list gives the default banners; map entries without a value (and badges whose key
    /// is not a decimal integer or whose text is empty) are skipped. Throws
    /// tarvi::json::MalformedRecord when "card_border_radius", "carousel_interval_seconds" or
    /// "attract_overlay_opacity" is not a number, or when a banner is unreadable.
    static RestaurantVisualIdentity fromMap(const boost::json::object& map);
    /// Writes the identity with the reader's keys, in field order (badge keys as decimal texts).
    boost::json::object toMap() const;
    /// The compact JSON text of toMap().
    QString toJson() const;

    TARVI_FIELD(brandName, QString)
    TARVI_FIELD(brandSlogan, QString)
    TARVI_FIELD(logoPath, std::optional<QString>)
    TARVI_FIELD(presetId, QString)
    TARVI_FIELD(primaryColorHex, QString)
    TARVI_FIELD(secondaryColorHex, QString)
    TARVI_FIELD(backgroundStyle, QString)
    double cardBorderRadius() const { return data().cardBorderRadius; }
    TARVI_FIELD(welcomeHeadline, QString)
    TARVI_FIELD(ctaButtonText, QString)
    TARVI_FIELD(dineInTitle, QString)
    TARVI_FIELD(dineInSubtitle, QString)
    TARVI_FIELD(takeawayTitle, QString)
    TARVI_FIELD(takeawaySubtitle, QString)
    bool showAttractCarousel() const { return data().showAttractCarousel; }
    bool showCatalogTopBanner() const { return data().showCatalogTopBanner; }
    int carouselIntervalSeconds() const { return data().carouselIntervalSeconds; }
    TARVI_FIELD(promoBanners, QList<KioskPromoBanner>)
    TARVI_FIELD(categoryEmojis, QMap<QString, QString>)
    TARVI_FIELD(categorySubtitles, QMap<QString, QString>)
    TARVI_FIELD(productBadges, QMap<qint64, QString>)
    bool showCaloriesOrPrepTime() const { return data().showCaloriesOrPrepTime; }
    bool upsellEnabled() const { return data().upsellEnabled; }
    TARVI_FIELD(upsellTitle, QString)
    TARVI_FIELD(upsellCategory, std::optional<QString>)
    TARVI_FIELD(logoFrameStyle, QString)
    TARVI_FIELD(logoScale, QString)
    bool showBrandNameUnderLogo() const { return data().showBrandNameUnderLogo; }
    TARVI_FIELD(attractLayout, QString)
    TARVI_FIELD(kioskMenuLayout, QString)
    TARVI_FIELD(typographyStyle, QString)
    TARVI_FIELD(ctaButtonStyle, QString)
    TARVI_FIELD(attractBackgroundImagePath, std::optional<QString>)
    double attractOverlayOpacity() const { return data().attractOverlayOpacity; }
    bool tvUseBrandIdentity() const { return data().tvUseBrandIdentity; }
    TARVI_FIELD(tvTickerMessage, QString)
};
