#pragma once
// One HTTP request of the client, awaited with a bound: the answer's status and body, or why
// there is none (time-out, network failure, an address that cannot form a URL).

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct HttpAnswer {
    enum class Failure { none, timeout, network, badUrl, cancelled };
    int status = 0;
    QByteArray body;
    Failure failure = Failure::none;
    QString error; // for logs; never holds a lease token

    bool answered() const { return failure == Failure::none; }
};

/// Sends requests and remembers those in flight, so that they can all be cancelled at once
/// (the client's dispose).
class HttpExchange {
public:
    explicit HttpExchange(QNetworkAccessManager& nam)
        : _nam(nam)
    {
    }

    QCoro::Task<HttpAnswer> send(
        QByteArray method, QUrl url, HeaderList headers, QByteArray body, std::chrono::milliseconds timeout);
    /// Aborts every request in flight; their senders see `cancelled`.
    void cancelAll();

private:
    QNetworkAccessManager& _nam;
    QSet<QNetworkReply*> _inFlight;
    bool _cancelling = false;
};
