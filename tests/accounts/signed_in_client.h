#pragma once

// A backend client for one demo account of the stand-in, signed in the way a restart restores a
// session: the session the test endpoint hands out is put into the secret store before
// initialize(). Header-only.

#include "common/backend_test_client.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "platform/await_task.h"
#include "supabase/supabase_client.h"

#include <QJsonDocument>

#include <functional>
#include <memory>

namespace kivelo::test {

struct SignedInClient {
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<FakeUrlOpener> opener = std::make_shared<FakeUrlOpener>();
    std::unique_ptr<SupabaseClient> client;

    // Signed in as `email` (no session when empty) against `url` (the stand-in when empty);
    // `tamper` may change the stored session first (to make it expired or refused, say).
    SignedInClient(BackendTestClient& backend, const QString& email, const QString& url = {},
                   const std::function<void(QJsonObject&)>& tamper = {}) {
        client = std::make_unique<SupabaseClient>(QUrl(url.isEmpty() ? backend.env().url : url),
                                                  backend.env().anonKey, secrets, opener);
        if (!email.isEmpty()) {
            QJsonObject session = backend.session(email);
            if (tamper) tamper(session);
            secrets->values().insert(client->auth().sessionStorageKey(),
                                     QJsonDocument(session).toJson(QJsonDocument::Compact));
        }
        awaitTask(client->initialize());
    }

    SupabaseClient* operator->() const { return client.get(); }
    SupabaseClient* get() const { return client.get(); }
};

}  // namespace kivelo::test
