/* A web server of one page on a loopback port, served by this thread's event loop: every request
 * gets the same answer (by default "200 OK" with the page; a test may give another status and
 * more header lines). For the tests of the web page over a real browser engine. */
#ifndef PROJECTOR_TESTS_WEB_PAGESERVER_H
#define PROJECTOR_TESTS_WEB_PAGESERVER_H

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace projectortest {

class PageServer {
public:
    explicit PageServer(QByteArray body, QByteArray status = "200 OK", QByteArray headers = QByteArray())
        : m_body(std::move(body)), m_status(std::move(status)), m_headers(std::move(headers))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 " + m_status + "\r\n" + m_headers
                                  + "Content-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    const QByteArray m_body;
    const QByteArray m_status;
    const QByteArray m_headers; // whole lines, each ending in CR LF
    QTcpServer m_server;
};

} // namespace projectortest

#endif
