// One back-end instance: the database, the services, the route table and the
// HTTP front end. main() and the tests both start it through this class.
#pragma once

#include "http/router.h"
#include "serverconfig.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace zelka::server {

class Server : public QObject {
  public:
    explicit Server(ServerConfig config, QObject *parent = nullptr);
    ~Server() override;

    // Opens the database and starts listening. False with errorString() set
    // when either fails.
    bool start();

    // Adds routes next to the built-in ones; call before start(). Tests use it
    // to probe the shared request pipeline with routes of their own.
    void addRoutes(std::function<void(Router &)> registrar);

    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>
    QString errorString() const;
    const ServerConfig &config() const;
    // Every route the running server answers, so that a test can walk them all.
    QList<Router::Signature> routes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zelka::server
