// The lease token (JSON and token forms, validity) and the satellite app type codes.
#include "json_fixture.h"
#include "models/satellite_mesh_models.h"

#include <QTest>

// Checks how a lease is read from JSON, written back, packed into a base64url token and compared
// with a clock, and how free-form app type codes map to enum values. Qt Test runs a slot once, or
// once per row when a companion slot named with _data fills a table. The slots share no state:
// they build leases from literals or from sampleLease(), and base64Url() wraps hand-made payloads
// for the decoder. The declaration here lets the enum serve as a column type in such a table.
Q_DECLARE_METATYPE(SatelliteAppType::Value)

namespace {

// Gives the round-trip tests one lease with all thirteen keys present. The euro sign has no
// Latin-1 form, so a lossy text conversion on the way through the token would show up as an
// inequality.
LanLeaseToken sampleLease()
{
    return LanLeaseToken::fromJson(jsonObject(R"({
        "device_id":"0b7c6f0e-8d0a-4c1e-9d51-2f1f3c2b9e11","device_name":"Écran chaud","app_type":"kds",
        "client_name":"Le Café Tarvi","tenant_slug":"casa","master_hwid":"HW-1","master_ip":"192.168.1.20",
        "master_port":8089,"tier":"pro","currency_symbol":"€","issued_at_ms":1714560000000,
        "valid_until_ms":1717238400000,"signature":"c2lnbmF0dXJl"})"));
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

class TestMeshRecords : public QObject {
    Q_OBJECT

private slots:
    void emptyMapGivesDefaults()
    {
        const auto lease = LanLeaseToken::fromJson(jsonObject("{}"));
        // Equality with a default-built lease would hold whatever the defaults are, so the lines
        // after it pin the actual values.
        QCOMPARE(lease, LanLeaseToken());
        QCOMPARE(lease.deviceName(), QString("Terminal"));
        QCOMPARE(lease.appType(), SatelliteAppType::kds);
        QCOMPARE(lease.tenantSlug(), QString("default"));
        QCOMPARE(lease.masterPort(), qint64(8089));
        QCOMPARE(lease.tier(), QString("pro"));
        QCOMPARE(lease.currencySymbol(), QString("DH"));
        QCOMPARE(lease.validUntilMs(), qint64(0));
        QVERIFY(!lease.isValidNow()); // a lease without an end is never valid
    }

    void integerFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<qint64>("validUntil");
        QTest::newRow("integers") << QByteArray(R"({"master_port":9000,"valid_until_ms":5})") << qint64(9000)
                                  << qint64(5);
        QTest::newRow("integer text") << QByteArray(R"({"master_port":"9001","valid_until_ms":"1717238400000"})")
                                      << qint64(9001) << qint64(1717238400000);
        QTest::newRow("letters") << QByteArray(R"({"master_port":"huit","valid_until_ms":"demain"})") << qint64(8089)
                                 << qint64(0);
        // A number with a decimal point is refused even when it is whole: 9000.0 gives the default
        // port 8089 and 5.0 gives 0, while the text "9001" above is accepted.
        QTest::newRow("whole real refused")
            << QByteArray(R"({"master_port":9000.0,"valid_until_ms":5.0})") << qint64(8089) << qint64(0);
        QTest::newRow("boolean") << QByteArray(R"({"master_port":true})") << qint64(8089) << qint64(0);
    }

    void integerFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, port);
        QFETCH(qint64, validUntil);
        const auto lease = LanLeaseToken::fromJson(jsonObject(json.constData()));
        QCOMPARE(lease.masterPort(), port);
        QCOMPARE(lease.validUntilMs(), validUntil);
    }

    void writerKeepsKeyOrderAndKinds()
    {
        const auto map = sampleLease().toJson();
        QStringList keys;
        for (const auto& kv : map)
            keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
        QCOMPARE(keys,
            QString("device_id device_name app_type client_name tenant_slug master_hwid master_ip "
                    "master_port tier currency_symbol issued_at_ms valid_until_ms signature")
                .split(' '));
        QVERIFY(map.at("master_port").is_int64());
        QVERIFY(map.at("valid_until_ms").is_int64());
        QCOMPARE(LanLeaseToken::fromJson(map), sampleLease());
    }

    void tokenRoundTripsByteForByte()
    {
        const auto lease = sampleLease();
        const QString token = lease.encodeToken();
        // Padding is kept, so the length is a multiple of four. The next check rules out the two
        // characters that differ between standard base64 and the URL form.
        QVERIFY(token.size() % 4 == 0);
        QVERIFY(!token.contains(u'+') && !token.contains(u'/'));
        const auto decoded = LanLeaseToken::decodeToken(token);
        QVERIFY(decoded);
        QCOMPARE(*decoded, lease);
        // Comparing the text as well catches a change in key order or number form that equality of
        // two leases would not see.
        QCOMPARE(decoded->encodeToken(), token);
        // The token is the compact JSON of the writer, so a master can read it as it stands.
        const auto bytes = QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(bytes, QByteArray::fromStdString(tarvi::json::serialize(lease.toJson())));
    }

    void decodeToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("decodes");
        const QString good = sampleLease().encodeToken();
        QTest::newRow("blanks and line break around") << "  " + good + "\n" << true;
        QTest::newRow("without padding") << QString(good).remove(u'=') << true;
        QTest::newRow("a JSON list") << base64Url(R"([{"device_id":"x"}])") << false;
        QTest::newRow("a JSON text") << base64Url(R"("lease")") << false;
        QTest::newRow("not JSON") << base64Url("hello") << false;
        QTest::newRow("truncated") << good.left(good.size() / 2) << false;
        QTest::newRow("not base64url") << "eyJh*ZGV2aWNl" << false;
        QTest::newRow("standard base64 alphabet") << "ab+/" << false;
        // The byte 0xFF cannot occur in UTF-8, so the base64 layer decodes and the refusal has to
        // come from the text inside.
        QTest::newRow("invalid UTF-8 inside") << base64Url("{\"device_id\":\"\xff\"}") << false;
        QTest::newRow("non-ASCII text") << "éé" << false;
        QTest::newRow("empty") << "" << false;
    }

    void decodeToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, decodes);
        QCOMPARE(LanLeaseToken::decodeToken(token).has_value(), decodes);
    }

    void validity()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The clock is read once and passed in, so a margin of one millisecond is exact: with the
        // end at now + 1, now is inside and now + 1 is outside.
        const auto lease = LanLeaseToken(LanLeaseTokenData {.validUntilMs = now + 1});
        QVERIFY(lease.isValidAtMs(now));
        QVERIFY(!lease.isValidAtMs(now + 1)); // equal to the end is expired
        QVERIFY(lease.isValidAt(QDateTime::fromMSecsSinceEpoch(now)));
        QVERIFY(!lease.isValidAt(QDateTime::fromMSecsSinceEpoch(now + 1)));
        // isValidNow() reads the clock itself, so the end is put a minute away to keep a slow run
        // from passing it.
        const auto later = LanLeaseToken(LanLeaseTokenData {.validUntilMs = now + 60000});
        QVERIFY(later.isValidNow());
    }

    void appTypeCodes_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<SatelliteAppType::Value>("type");
        QTest::newRow("none") << std::optional<QString>() << SatelliteAppType::kds;
        // Blanks and letter case are ignored (" KDSCuisine " gives kds), several spellings share a
        // type, and an unknown code such as "caisse" or an empty one falls back to kds.
        const std::pair<const char*, SatelliteAppType::Value> rows[] = {
            {"kds", SatelliteAppType::kds},
            {" KDSCuisine ", SatelliteAppType::kds},
            {"cuisine", SatelliteAppType::kds},
            {"kiosk", SatelliteAppType::kiosk},
            {"KioskClient", SatelliteAppType::kiosk},
            {"borne", SatelliteAppType::kiosk},
            {"tv", SatelliteAppType::tv},
            {"orderCallingScreen", SatelliteAppType::tv},
            {"calling", SatelliteAppType::tv},
            {"tv_browser", SatelliteAppType::tvBrowser},
            {"smart_tv", SatelliteAppType::tvBrowser},
            {"web_tv", SatelliteAppType::tvBrowser},
            {"waiter", SatelliteAppType::waiter},
            {"WaiterTablet", SatelliteAppType::waiter},
            {"Serveur", SatelliteAppType::waiter},
            {"caisse", SatelliteAppType::kds},
            {"", SatelliteAppType::kds},
        };
        for (const auto& [code, type] : rows)
            QTest::newRow(code[0] ? code : "empty") << std::optional<QString>(QString::fromUtf8(code)) << type;
    }

    void appTypeCodes()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(SatelliteAppType::Value, type);
        // The view points into code, which outlives the call. The check after it feeds the
        // canonical code of the type back in, so the written form must be readable too.
        QCOMPARE(SatelliteAppType::fromCode(code ? std::optional<QStringView>(*code) : std::nullopt), type);
        QCOMPARE(SatelliteAppType::fromCode(SatelliteAppType::code(type)), type);
    }

    void appTypeInLease()
    {
        // The leading blank is dropped on reading, and the writer gives the canonical code instead
        // of the received text.
        QCOMPARE(LanLeaseToken::fromJson(jsonObject(R"({"app_type":" tv_browser"})")).toJson().at("app_type"),
            boost::json::value("tv_browser"));
    }
};

QTEST_GUILESS_MAIN(TestMeshRecords)
#include "test_mesh_records.moc"
