#pragma once

#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

class ApiClient;

// The digital menu's back-end calls.
class APP_EXPORT MenuApi {
  public:
    explicit MenuApi(ApiClient *api) : m_api(api) {}
    // The orders customers placed from the table menus, in the order of the
    // answer; filtered by status and space when given. Never cached: an
    // order desk must not show yesterday's queue.
    QCoro::Task<QVariantList> commandes(QString statut = {}, QString espaceId = {});

  private:
    ApiClient *m_api;
};

// The organisation's pending menu orders, all spaces together.
APP_EXPORT extern const ProviderDef menuCommandesEnAttenteProvider;
