/*
 * Sends one request and turns whatever becomes of it into an HttpAnswer, so that callers read the
 * outcome from its failure and status. send() registers its reply in _inFlight before it suspends
 * and takes it out after resuming; cancelAll() aborts what is registered at that moment.
 */
#include "client/http_exchange.h"

#include <QNetworkReply>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

QCoro::Task<HttpAnswer> HttpExchange::send(
    QByteArray method, QUrl url, HeaderList headers, QByteArray body, std::chrono::milliseconds timeout)
{
    HttpAnswer answer;
    if (!url.isValid() || url.host().isEmpty() || !(url.scheme() == u"http" || url.scheme() == u"https")) {
        answer.failure = HttpAnswer::Failure::badUrl;
        answer.error = QStringLiteral("invalid address");
        co_return answer;
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // QPointer turns null if the reply is deleted during the wait, which the check after co_await
    // relies on.
    QPointer<QNetworkReply> reply = _nam.sendCustomRequest(request, method, body);
    _inFlight.insert(reply.data());
    const bool finished = co_await qCoro(reply.data()).waitForFinished(timeout);
    if (!reply) { // destroyed with its manager
        answer.failure = HttpAnswer::Failure::cancelled;
        answer.error = QStringLiteral("cancelled");
        co_return answer;
    }
    _inFlight.remove(reply.data());
    if (!finished) {
        reply->abort();
        answer.failure = HttpAnswer::Failure::timeout;
        answer.error = QStringLiteral("timed out after %1 ms").arg(timeout.count());
    } else {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        // Status 0 means that no HTTP response came. A 404 or 500 still counts as answered, with
        // its body kept.
        if (answer.status == 0) {
            answer.failure = reply->error() == QNetworkReply::OperationCanceledError && _cancelling
                ? HttpAnswer::Failure::cancelled
                : HttpAnswer::Failure::network;
            answer.error = reply->errorString();
        }
    }
    reply->deleteLater();
    co_return answer;
}

void HttpExchange::cancelAll()
{
    _cancelling = true;
    // abort() emits finished(), which can resume a send() that edits _inFlight, so the loop walks
    // a copy.
    const auto replies = _inFlight;
    _inFlight.clear();
    for (QNetworkReply* reply : replies)
        reply->abort();
    _cancelling = false;
}
