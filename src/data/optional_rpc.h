#pragma once

#include "supabase/supabase_exception.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace kivelo {

class SupabaseClient;

// The server functions of ours that a backend may lack (devbackend/README.md, "Optional server
// functions"): each makes one change in one transaction, and the client can make the same change
// with plain table requests. A call runs the function while the backend has it. When the backend
// answers that there is no such function, that is remembered for the rest of the session (the
// life of the backend client) and the caller's fallback runs instead, now and on every later call,
// without asking the backend again. Any other failure (network, time-out, a refusal, a check that
// failed inside the function, even a function that exists but calls a missing one) stays that
// failure: only the backend's own answer decides, never a setting.
//
//   co_await OptionalRpc::call<void>(client, u"sync_todo_subtasks"_s,
//       [&] { return client->rpc(u"sync_todo_subtasks"_s, args).execute(); },
//       [&] { return syncRowByRow(client, todoId, rows); });
//
// The callables run inside the awaited call, so references to the caller's values stay valid.
class OptionalRpc : public QObject {
    Q_OBJECT

public:
    enum class Path {
        none,      // not called yet in this session
        function,  // the backend's function ran
        fallback,  // the backend lacks it: the plain requests ran
    };

    // The record of `client`'s session, made on first use as a child of the client.
    static OptionalRpc &of(SupabaseClient *client);

    // True for the backend's answer that it has no function of the name (with these arguments):
    // HTTP 404 with code PGRST202. A 404 with another code (a missing table or a function missing
    // inside the called one) is not it.
    static bool isMissingFunction(const SupabaseException &error);

    bool isMissing(const QString &function) const { return _missing.contains(function); }
    // Which way the last call of `function` went.
    Path lastPath(const QString &function) const { return _lastPath.value(function, Path::none); }

    // Runs `viaFunction()` unless `function` is known to be missing; on the missing-function answer
    // (and from then on) runs `fallback()`. Both return QCoro::Task<T>.
    template<typename T, typename ViaFunction, typename Fallback>
    static QCoro::Task<T> call(SupabaseClient *client, QString function, ViaFunction viaFunction, Fallback fallback);

private:
    explicit OptionalRpc(QObject *parent) : QObject(parent) {}
    void noteMissing(const QString &function);
    void notePath(const QString &function, Path path) { _lastPath.insert(function, path); }

    QSet<QString> _missing;
    QHash<QString, Path> _lastPath;
};

template<typename T, typename ViaFunction, typename Fallback>
QCoro::Task<T> OptionalRpc::call(SupabaseClient *client, QString function, ViaFunction viaFunction,
                                 Fallback fallback) {
    // The client may go away while a request is out (sign-out, shutdown): the record goes with it.
    QPointer<OptionalRpc> record = &of(client);
    if (!record->isMissing(function)) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await viaFunction();
                if (record) record->notePath(function, Path::function);
                co_return;
            } else {
                T result = co_await viaFunction();
                if (record) record->notePath(function, Path::function);
                co_return result;
            }
        } catch (const SupabaseException &error) {
            if (!isMissingFunction(error)) throw;
        }
        if (record) record->noteMissing(function);
    }
    if (record) record->notePath(function, Path::fallback);
    if constexpr (std::is_void_v<T>) {
        co_await fallback();
    } else {
        co_return co_await fallback();
    }
}

} // namespace kivelo
