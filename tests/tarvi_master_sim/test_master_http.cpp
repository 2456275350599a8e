// The reference master's HTTP contract, checked with a plain HTTP client: handshake and its
// refusals, authorisation of later requests, idempotent writes, the request log, fault switches.
#include "json_fixture.h"
#include "master_sim_fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>

namespace bj = boost::json;
using tarvi::json::text;

// Drives a master simulator over HTTP and compares status codes, JSON answers and stored state
// with what the contract asks for. Most tests pair a device for a lease token, turn it into
// headers with auth(), send a request and then look at both the answer and the simulator behind
// it. Test and simulator share `_m->sim`, so switches can be set and the order book read without
// going through HTTP. Slots ending in _data() fill the table for the slot of the same name, and
// column names and types must match its QFETCH lines. Where exact bytes or the closing of a
// connection matter, a raw QTcpSocket replaces request().
class TestMasterHttp : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so a revoked
    // device, a fault switch or a bumped ticket in one row cannot reach the next.
    void init() { _m = std::make_unique<MasterSimFixture>(); }
    // Runs after a failed check too, so the old simulator is gone before init() builds the next
    // one.
    void cleanup() { _m.reset(); }

    void healthNamesTheMaster()
    {
        const auto h = _m->request("GET", "/api/health").json();
        QCOMPARE(text(h, "service"), QString("tarvi_pos_master"));
        // at() throws when the member is missing and as_int64() when it is not an integer, so a
        // protocol sent as the text "2" would fail here as well.
        QCOMPARE(h.at("protocol").as_int64(), 2);
        QCOMPARE(text(h, "status"), QString("online"));
        QCOMPARE(h.at("port").as_int64(), _m->sim->port());
        QCOMPARE(text(h, "store_name"), QString("Le Comptoir de Tarvi"));
    }

    // The code in force is 482913 in every row; `pairingRequired` decides whether it matters. Rows
    // with status 200 leave the error code empty because handshake() does not read it for them.
    void handshake_data()
    {
        QTest::addColumn<bool>("pairingRequired");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("open master") << false
                                     << QByteArray(R"({"device_id":"d1","app_type":"kds","pairing_code":null})") << 200
                                     << "";
        QTest::newRow("code needed") << true << QByteArray(R"({"device_id":"d1","app_type":"kds","pairing_code":null})")
                                     << 401 << "PAIRING_REQUIRED";
        // Three spaces count as no code at all, so the answer is PAIRING_REQUIRED and not
        // INVALID_PAIRING_CODE.
        QTest::newRow("blank code") << true << QByteArray(R"({"device_id":"d1","pairing_code":"   "})") << 401
                                    << "PAIRING_REQUIRED";
        QTest::newRow("wrong code") << true << QByteArray(R"({"device_id":"d1","pairing_code":"000000"})") << 401
                                    << "INVALID_PAIRING_CODE";
        QTest::newRow("right code") << true << QByteArray(R"({"device_id":"d1","pairing_code":"482913"})") << 200 << "";
        // Pairing is off in this row, so the refusal can only come from the missing device_id.
        QTest::newRow("no device") << false << QByteArray(R"({"app_type":"kds"})") << 400 << "INVALID_REQUEST";
        QTest::newRow("not JSON") << false << QByteArray("device_id=d1") << 400 << "INVALID_JSON";
        // Valid JSON, but the top level must be an object; a list gets the same error as text that
        // does not parse.
        QTest::newRow("a list") << false << QByteArray("[]") << 400 << "INVALID_JSON";
    }

    void handshake()
    {
        QFETCH(bool, pairingRequired);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        _m->sim->leases().setPairingRequired(pairingRequired);
        _m->sim->leases().setPairingCode("482913");
        const auto answer = _m->request("POST", "/api/mesh/auth", body);
        QCOMPARE(answer.status, status);
        const auto o = answer.json();
        // A refusal has no lease to check, so the row ends here once the error code and a
        // non-empty message are confirmed.
        if (status != 200) {
            QCOMPARE(text(o, "error_code"), errorCode);
            QVERIFY(!text(o, "message").isEmpty());
            return;
        }
        const auto lease = LanLeaseToken::decodeToken(text(o, "lease_token"));
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // a decoded lease.
        QVERIFY(lease);
        QCOMPARE(lease->deviceId(), QString("d1"));
        // The answer carries the lease twice, as an encoded token and as a JSON object, and both
        // forms must give an equal lease.
        QCOMPARE(LanLeaseToken::fromJson(o.at("lease").as_object()), *lease);
        QVERIFY(lease->isValidNow());
        QCOMPARE(text(o, "store_name"), QString("Le Comptoir de Tarvi"));
        QCOMPARE(text(o, "currency_symbol"), QString("DH"));
        QVERIFY(!o.at("snapshot").at("kitchen_orders").as_array().empty());
    }

    void aValidLeaseNeedsNoCode()
    {
        const QString token = _m->pair("d1");
        // Turned on after pairing, so the next handshake, whose pairing_code is null, has only the
        // existing token to get in with.
        _m->sim->leases().setPairingRequired(true);
        const QByteArray body
            = "{\"device_id\":\"d1\",\"pairing_code\":null,\"existing_lease_token\":\"" + token.toUtf8() + "\"}";
        QCOMPARE(_m->request("POST", "/api/mesh/auth", body).status, 200);
        // Someone else's lease does not open the door.
        const QByteArray other
            = "{\"device_id\":\"d2\",\"pairing_code\":null,\"existing_lease_token\":\"" + token.toUtf8() + "\"}";
        // The token was issued to d1 and is presented by d2. It is treated as if absent: the
        // master asks for a code instead of reporting an invalid lease.
        QCOMPARE(_m->request("POST", "/api/mesh/auth", other).text("error_code"), QString("PAIRING_REQUIRED"));
    }

    // `tamper` is a keyword that laterRequestsAreAuthorised() matches by text. A word it does not
    // know changes nothing, which is how "none" works, so a misspelt keyword would test a valid
    // request.
    void laterRequestsAreAuthorised_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("valid") << "none" << 200 << "";
        QTest::newRow("re-encoded lease object") << "reencode" << 200 << "";
        QTest::newRow("no Authorization") << "missing" << 401 << "MISSING_TOKEN";
        QTest::newRow("garbage token") << "garbage" << 401 << "INVALID_LEASE";
        QTest::newRow("another device's token") << "otherDevice" << 401 << "INVALID_LEASE";
        QTest::newRow("validity stretched by hand") << "stretched" << 401 << "INVALID_LEASE";
        QTest::newRow("leases expired by the master") << "expired" << 401 << "INVALID_LEASE";
        // The one row that expects 403: the lease problems above all give 401, so a client can
        // tell a revoked device from a bad token.
        QTest::newRow("device revoked") << "revoked" << 403 << "DEVICE_REVOKED";
    }

    void laterRequestsAreAuthorised()
    {
        QFETCH(QString, tamper);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        QString token = _m->pair("kds-test-1");
        QString device = QStringLiteral("kds-test-1");
        if (tamper == u"reencode") {
            // Decoding and encoding again must give a token the master still accepts, which shows
            // that the round trip loses nothing it checks.
            token = LanLeaseToken::decodeToken(token)->encodeToken();
        } else if (tamper == u"garbage") {
            token = QStringLiteral("not-a-lease");
        } else if (tamper == u"otherDevice") {
            // The token still belongs to kds-test-1; only the device named in the headers changes.
            device = QStringLiteral("kds-intruder");
        } else if (tamper == u"stretched") {
            auto d = LanLeaseToken::decodeToken(token)->data();
            // Moves the end of validity 3600 * 1000 = 3,600,000 ms, one hour, later and leaves the
            // other fields alone, so the refusal must come from this edit.
            d.validUntilMs += 3600 * 1000;
            token = LanLeaseToken(d).encodeToken();
        } else if (tamper == u"expired") {
            _m->sim->leases().expireAll();
        } else if (tamper == u"revoked") {
            _m->sim->revoke(device);
        }
        // Built after the changes above, so that it picks up the altered token or device.
        auto headers = MasterSimFixture::auth(token, device);
        // Takes off whichever header auth() puts last, so this row depends on Authorization being
        // that one.
        if (tamper == u"missing")
            headers.removeLast();
        const auto answer = _m->request("GET", "/api/snapshot", {}, headers);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QVERIFY(answer.json().at("snapshot").is_object());
        else
            QCOMPARE(answer.text("error_code"), errorCode);
    }

    void writesApplyOncePerIdempotencyKey()
    {
        const QString token = _m->pair();
        const auto headers = MasterSimFixture::auth(token)
            << std::pair<QByteArray, QByteArray>("X-Idempotency-Key", "k-1");
        const QByteArray body
            = R"({"order_id":"ko-1003","status":"preparing","device_id":"kds-test-1","idempotency_key":"k-1"})";
        // Makes one write fail. The 503 must leave the key unused, with 0 applications, otherwise
        // the retry with the same key below would be taken for a replay and the bump would be
        // lost.
        _m->sim->faults().failNextWrites = 1;
        const auto failed = _m->request("POST", "/api/kds/orders/ko-1003/bump", body, headers);
        QCOMPARE(failed.status, 503);
        QCOMPARE(_m->sim->applications("k-1"), 0);

        const auto first = _m->request("POST", "/api/kds/orders/ko-1003/bump", body, headers);
        QCOMPARE(first.status, 200);
        QCOMPARE(_m->sim->applications("k-1"), 1);
        QCOMPARE(_m->sim->book().ticket("ko-1003")->status(), KitchenStatus::preparing);

        // The master moves on; the replay must not put the ticket back.
        _m->request("POST", "/api/kds/orders/ko-1003/bump",
            R"({"order_id":"ko-1003","status":"ready","device_id":"kds-test-1"})", MasterSimFixture::auth(token));
        // The ticket went to preparing under k-1, then to ready by a write without a key. Sending
        // k-1 again must return the first answer byte for byte, leave the count at 1 and keep the
        // ticket ready.
        const auto replay = _m->request("POST", "/api/kds/orders/ko-1003/bump", body, headers);
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.body, first.body);
        QCOMPARE(_m->sim->applications("k-1"), 1);
        QCOMPARE(_m->sim->book().ticket("ko-1003")->status(), KitchenStatus::ready);
    }

    // Two columns steer the request: an empty body makes refusedWrites() send GET instead of POST,
    // and an empty headerKey leaves out the X-Idempotency-Key header.
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headerKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("not JSON") << "/api/kds/orders/ko-1003/bump" << QByteArray("{status:ready") << QByteArray()
                                  << 400 << "INVALID_JSON";
        QTest::newRow("unknown ticket") << "/api/kds/orders/nope/bump" << QByteArray(R"({"status":"ready"})")
                                        << QByteArray() << 404 << "ORDER_NOT_FOUND";
        QTest::newRow("unknown status") << "/api/kds/orders/ko-1003/bump" << QByteArray(R"({"status":"cuit"})")
                                        << QByteArray() << 400 << "INVALID_STATUS";
        // The path names ko-1003 and the body ko-1001; the master must refuse instead of choosing
        // one.
        QTest::newRow("body names another ticket")
            << "/api/kds/orders/ko-1003/recall" << QByteArray(R"({"order_id":"ko-1001"})") << QByteArray() << 400
            << "ORDER_ID_MISMATCH";
        QTest::newRow("unknown line") << "/api/kds/orders/ko-1003/items/zz/toggle"
                                      << QByteArray(R"({"status":"ready"})") << QByteArray() << 404 << "ITEM_NOT_FOUND";
        // The key may come in the body or in the header, but here they disagree, "a" against "b".
        QTest::newRow("two different keys")
            << "/api/kds/orders/ko-1003/bump" << QByteArray(R"({"status":"ready","idempotency_key":"a"})")
            << QByteArray("b") << 400 << "IDEMPOTENCY_KEY_MISMATCH";
        // Product 201 exists, as otherWrites() shows, so only the type of the id is wrong: text
        // instead of a number.
        QTest::newRow("86 with a text id") << "/api/menu/86" << QByteArray(R"({"product_id":"201","is_86":true})")
                                           << QByteArray() << 400 << "INVALID_REQUEST";
        QTest::newRow("86 of an unknown product") << "/api/menu/86" << QByteArray(R"({"product_id":9999,"is_86":true})")
                                                  << QByteArray() << 404 << "PRODUCT_NOT_FOUND";
        QTest::newRow("write with GET") << "/api/menu/86" << QByteArray() << QByteArray() << 405
                                        << "METHOD_NOT_ALLOWED";
    }

    void refusedWrites()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headerKey);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // Each row pairs first, so that none of these refusals is caused by a missing lease.
        auto headers = MasterSimFixture::auth(_m->pair());
        if (!headerKey.isEmpty())
            headers.append({"X-Idempotency-Key", headerKey});
        const auto answer = _m->request(body.isEmpty() ? "GET" : "POST", path, body, headers);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.text("error_code"), errorCode);
        QVERIFY(!answer.text("message").isEmpty());
    }

    void stationBumpMovesOnlyThatStation()
    {
        const auto headers = MasterSimFixture::auth(_m->pair());
        const auto answer = _m->request("POST", "/api/kds/orders/ko-1003/bump",
            R"({"order_id":"ko-1003","status":"ready","station":"grill"})", headers);
        QCOMPARE(answer.status, 200);
        const auto order = KitchenOrder::fromMap(answer.json().at("order").as_object());
        QCOMPARE(answer.text("order_status"), QString("preparing")); // the bar line still waits
        // Grill lines must be ready and carry a preparation time; lines of other stations must
        // still be pending and have none.
        for (const auto& line : order.items()) {
            QCOMPARE(
                line.status(), line.station() == KitchenStation::grill ? KitchenStatus::ready : KitchenStatus::pending);
            QCOMPARE(line.preparedAt().has_value(), line.station() == KitchenStation::grill);
        }
        // The order parsed from the answer must equal the stored ticket, so the answer shows the
        // state after the write and loses nothing on the way through JSON.
        QCOMPARE(*_m->sim->book().ticket("ko-1003"), order);
    }

    void otherWrites()
    {
        const auto headers = MasterSimFixture::auth(_m->pair());
        auto toggled = _m->request("POST", "/api/kds/orders/ko-1002/items/ko-1002-l1/toggle",
            R"({"order_id":"ko-1002","item_id":"ko-1002-l1","status":"ready"})", headers);
        QCOMPARE(toggled.status, 200);
        // One line is ready, yet the ticket as a whole stays at preparing.
        QCOMPARE(toggled.text("order_status"), QString("preparing"));
        auto recalled = _m->request("POST", "/api/kds/orders/ko-1008/recall", R"({"order_id":"ko-1008"})", headers);
        // The recall is checked in the book and in the answer, since either could be right without
        // the other.
        QCOMPARE(_m->sim->book().ticket("ko-1008")->status(), KitchenStatus::preparing);
        QCOMPARE(recalled.text("order_status"), QString("preparing"));
        QCOMPARE(_m->request("POST", "/api/kds/orders/ko-1008/reprint", R"({"station":"bar"})", headers).status, 200);
        QCOMPARE(_m->sim->book().reprintCount("ko-1008"), 1);
        auto soldOut
            = _m->request("POST", "/api/menu/86", R"({"product_id":201,"is_86":true,"operator_name":"Chef"})", headers);
        QCOMPARE(soldOut.status, 200);
        for (const auto& p : _m->sim->book().products())
            if (p.id() == 201)
                QVERIFY(p.is86());
    }

    void percentEncodedIdsStayWhole()
    {
        KitchenOrderData d;
        // The id holds a slash and a space, sent as %2F and %20. The path must be split before it
        // is decoded, or the id would break into "A" and "7 b". The decoded id must also match the
        // order_id in the body.
        d.id = QStringLiteral("A/7 b");
        d.createdAt = QDateTime::currentDateTime();
        _m->sim->addTicket(KitchenOrder(d));
        const auto answer = _m->request("POST", "/api/kds/orders/A%2F7%20b/bump",
            R"({"order_id":"A/7 b","status":"ready"})", MasterSimFixture::auth(_m->pair()));
        QCOMPARE(answer.status, 200);
        QCOMPARE(_m->sim->book().ticket("A/7 b")->status(), KitchenStatus::ready);
    }

    void requestLogKeepsWhatWasSent()
    {
        // A raw socket, so that the header order and the body bytes are exactly ours.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _m->sim->port());
        QVERIFY(socket.waitForConnected(2000));
        const QByteArray body
            = R"({"device_id":"d9","device_name":"Bar","app_type":"kds","pairing_code":null,"station_filter":"bar"})";
        socket.write("POST /api/mesh/auth?x=1 HTTP/1.1\r\nHost: test\r\nX-Zeta: 1\r\nContent-Type: application/json\r\n"
                     "X-Alpha: 2\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY(waitUntil([&] { return socket.bytesAvailable() > 0 || socket.waitForReadyRead(50); }));
        const auto& r = _m->sim->requests().last();
        QCOMPARE(r.method, QByteArray("POST"));
        // The target is split at the question mark: the path is logged without it and "x=1" goes
        // to the query.
        QCOMPARE(r.path, QString("/api/mesh/auth"));
        QCOMPARE(r.query, QString("x=1"));
        QCOMPARE(r.body, body);
        QCOMPARE(r.status, 200);
        QStringList names;
        for (const auto& [k, v] : r.headers)
            names << QString::fromLatin1(k);
        // Names keep their spelling and order. X-Zeta is sent before X-Alpha, so a log that sorted
        // its headers would fail here.
        QCOMPARE(names, (QStringList {"Host", "X-Zeta", "Content-Type", "X-Alpha", "Content-Length"}));
        // The control API hands out the same record.
        const auto log = _m->request("GET", "/sim/requests?path_prefix=/api/mesh").json().at("requests").as_array();
        // The prefix keeps only the handshake; the path of this very call, /sim/requests, does not
        // match it.
        QCOMPARE(log.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(std::string(log[0].at("body").as_string())), QString::fromUtf8(body));
    }

    void malformedHttpIsAnsweredAndClosed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("chunked body") << QByteArray("POST /api/menu/86 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << QByteArray("HTTP/1.1 501");
        QTest::newRow("bad length") << QByteArray("POST /api/menu/86 HTTP/1.1\r\nContent-Length: -4\r\n\r\n")
                                    << QByteArray("HTTP/1.1 400");
        // Only the length is announced and no body follows, so the master has to refuse from the
        // headers alone.
        QTest::newRow("huge body announced")
            << QByteArray("POST /api/menu/86 HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n")
            << QByteArray("HTTP/1.1 413");
        // 70 * 1024 = 71,680 bytes of one header with no blank line after it. The master must
        // answer without waiting for the headers to end.
        QTest::newRow("endless headers") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a')
                                         << QByteArray("HTTP/1.1 431");
    }

    void malformedHttpIsAnsweredAndClosed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, statusLine);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _m->sim->port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(bytes);
        QByteArray answer;
        // Done only when the master closes the connection; an answer on a connection left open
        // would time out. Bytes are gathered on each turn because the answer may come in pieces.
        QVERIFY(waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }));
        answer += socket.readAll();
        QVERIFY2(answer.startsWith(statusLine), answer.constData());
        // `answer` is the raw response with its status line and headers, so the body is searched
        // as text and not parsed.
        QVERIFY(answer.contains("\"error_code\""));
        // The master is still there.
        QCOMPARE(_m->request("GET", "/api/health").status, 200);
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, _m->sim->port());
        QVERIFY(socket.waitForConnected(2000));
        // Three requests in one write, so the later ones can reach the master before it has
        // answered the first.
        socket.write("GET /api/health HTTP/1.1\r\n\r\nGET /nowhere HTTP/1.1\r\n\r\nGET /api/health HTTP/1.1\r\n\r\n");
        QByteArray answer;
        QVERIFY(waitUntil([&] {
            answer += socket.readAll();
            return answer.count("HTTP/1.1 ") == 3;
        }));
        // The expected order is 200, 404, 200. The first 200 must come before the 404 and the last
        // 200 after it; with 200, 200, 404, for instance, c would be smaller than b.
        const qsizetype a = answer.indexOf("HTTP/1.1 200"), b = answer.indexOf("HTTP/1.1 404"),
                        c = answer.lastIndexOf("HTTP/1.1 200");
        QVERIFY(a < b && b < c);
    }

    void delaySwitchHoldsAnswers()
    {
        _m->sim->faults().delayMs = 300;
        QElapsedTimer t;
        t.start();
        QCOMPARE(_m->request("GET", "/api/health").status, 200);
        // Only a lower bound is checked, since a busy machine may take longer than the delay.
        QVERIFY(t.elapsed() >= 300);
    }

    void snapshotSwitchFailsOnlySnapshots()
    {
        const auto headers = MasterSimFixture::auth(_m->pair());
        // Set through the control API, without lease headers, and after pairing, so the switch is
        // still off when the lease is obtained.
        _m->request("POST", "/sim/faults", R"({"fail_snapshots":true,"snapshot_failure_status":502})");
        QCOMPARE(_m->request("GET", "/api/snapshot", {}, headers).status, 502);
        // The board is asked for with the same headers while the switch is on, which shows that
        // the failure is limited to the snapshot.
        QCOMPARE(_m->request("GET", "/api/tv/board", {}, headers).status, 200);
    }

    void mediaMatchesItsManifest()
    {
        const auto headers = MasterSimFixture::auth(_m->pair());
        // The manifest is read straight from the book; the files it lists are then fetched over
        // HTTP and compared with it by hash, size and first bytes.
        const auto manifest = _m->sim->book().snapshot().at("media_manifest").as_array();
        QCOMPARE(manifest.size(), std::size_t(3));
        for (const auto& entry : manifest) {
            const auto file = _m->request("GET", text(entry.as_object(), "relative_url"), {}, headers);
            QCOMPARE(file.status, 200);
            // toHex() gives lower-case digits, so the manifest must write its hash in lower case
            // too.
            QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()),
                text(entry.as_object(), "sha256"));
            QCOMPARE(qint64(file.body.size()), entry.at("size_bytes").as_int64());
            QVERIFY(file.body.startsWith("\x89PNG"));
        }
        // Decodes to ../etc/passwd. The lease headers are valid, so the 404 is about the name; the
        // next line asks for a media file without headers and gets 401.
        QCOMPARE(_m->request("GET", "/api/media/..%2Fetc%2Fpasswd", {}, headers).status, 404);
        QCOMPARE(_m->request("GET", "/api/media/plt-taj.png").status, 401);
    }

private:
    // Qt Test calls a _data() slot before init(), so this is null there and may be used only in
    // the test functions themselves.
    std::unique_ptr<MasterSimFixture> _m;
};

// Runs the tests under a QCoreApplication, which gives the sockets an event loop without needing a
// display. The .moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMasterHttp)
#include "test_master_http.moc"
