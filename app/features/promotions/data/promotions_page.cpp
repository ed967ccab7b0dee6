/*
 * Loads, changes and creates promotions over the API, and hands the results to the page and the
 * form. Each request runs in a free coroutine that holds its page or form by QPointer, since
 * either may be destroyed before the answer comes. A page load ends in applyAnswer() or
 * applyFailure(); a change ends in changeDone(), which on success reloads the page and invalidates
 * the shared provider. The form goes from submit() through postPromotion() to finish(), which
 * emits created() on success. Throughout, an empty failure text stands for success.
 */
#include "promotions_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "promotion_rules.h"

namespace {
const QString kPath = QStringLiteral("/host/promotions");

ApiClient *api() {
    return ProviderContainer::current()->notifier<ApiClient>();
}

QueryParams appQuery() {
    QueryParams query;
    query.insert(QStringLiteral("app"), QStringLiteral("vovad"));
    return query;
}

// Loads through the container that owns the provider, not the current one. An answer that is not
// an object throws, so the provider fails instead of holding an empty map.
QCoro::Task<QVariant> loadHostPromotions(ProviderRef &ref) {
    const QJsonValue answer = co_await ref.container()->notifier<ApiClient>()->get(kPath, appQuery());
    if (!answer.isObject())
        throw ProgrammingError("les promotions ne sont pas un objet");
    co_return answer.toObject().toVariantMap();
}

void invalidateShared() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(hostPromotionsProvider);
}

QCoro::Task<void> fetchPage(QPointer<PromotionsPage> page) {
    QVariantMap answer;
    QString failure;
    try {
        answer = (co_await api()->get(kPath, appQuery())).toObject().toVariantMap();
    } catch (...) {
        failure = promotionFailure(std::current_exception());
    }
    // The page may have gone during the await, so the pointer is tested before it is used.
    if (!page)
        co_return;
    if (failure.isEmpty())
        page->applyAnswer(answer);
    else
        page->applyFailure(failure);
}

// With a value in `active` this sends a PATCH that sets it; with nullopt it sends a DELETE. The
// parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle after the first suspension.
QCoro::Task<void> change(QPointer<PromotionsPage> page, QString id, std::optional<bool> active,
                         QString snack) {
    QString failure;
    const QString path = apiPath({"/host/promotions/", pathId(id)});
    try {
        if (active) {
            QJsonObject body;
            body.insert(QStringLiteral("active"), *active);
            co_await api()->patch(path, body);
        } else {
            co_await api()->del(path);
        }
    } catch (...) {
        failure = promotionFailure(std::current_exception());
    }
    if (page)
        page->changeDone(snack, failure);
}

// The envoi is given back on both outcomes, with the exception when the post failed, and before
// the form is looked at, so this happens even if the form has been closed.
QCoro::Task<void> postPromotion(QPointer<PromotionForm> form, SaisieUnique::Envoi envoi) {
    QString failure;
    try {
        co_await envoi.poster(kPath);
        envoi.rendre();
    } catch (...) {
        envoi.rendre(std::current_exception());
        failure = promotionFailure(std::current_exception());
    }
    if (form)
        form->finish(failure);
}

// Read for its initializer alone, which registers the screen during static initialization.
const bool screensRegistered =
    Navigator::registerScreen(QStringLiteral("PromotionsScreen"),
                              QStringLiteral("features/promotions/presentation/PromotionsScreen.qml"));
} // namespace

const ProviderDef hostPromotionsProvider(QStringLiteral("hostPromotionsProvider"), loadHostPromotions);

// Rethrows the error to sort it by type: an ApiException keeps its own message, anything else
// becomes the general connection text. `error` must not be null, which holds for the callers here
// as they pass std::current_exception() from inside a handler.
QString promotionFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e.message;
    } catch (...) {
        return QStringLiteral("Connexion impossible. Réessayez.");
    }
}

void PromotionsPage::load() {
    m_loading = true;
    m_error.clear();
    emit changed();
    // The task is not awaited: a QCoro task starts at once and goes on after its handle is
    // dropped. The previous items stay in place until an answer replaces them, and also if the
    // load fails.
    fetchPage(QPointer<PromotionsPage>(this));
}

void PromotionsPage::applyAnswer(const QVariantMap &answer) {
    m_items = answer.value(QStringLiteral("items")).toList();
    m_targets = answer.value(QStringLiteral("targets")).toList();
    // The titles are appended one by one, so without this each reload would repeat them.
    m_titles.clear();
    for (const QVariant &title : answer.value(QStringLiteral("titles")).toList())
        m_titles.append(title.toString());
    m_loading = false;
    emit changed();
}

void PromotionsPage::applyFailure(const QString &error) {
    m_loading = false;
    m_error = error;
    emit changed();
}

void PromotionsPage::setActive(const QString &id, bool active) {
    change(QPointer<PromotionsPage>(this), id, active,
           active ? QStringLiteral("Promotion réactivée.") : QStringLiteral("Promotion suspendue."));
}

void PromotionsPage::remove(const QString &id) {
    change(QPointer<PromotionsPage>(this), id, std::nullopt, QStringLiteral("Promotion supprimée."));
}

// On failure only the snack is emitted, its second argument true, and the list stays as it was. On
// success the page fetches its own copy again, and the shared provider is invalidated apart,
// because the two hold separate results of the same request.
void PromotionsPage::changeDone(const QString &snackText, const QString &failure) {
    if (!failure.isEmpty()) {
        emit snack(failure, true);
        return;
    }
    emit snack(snackText, false);
    load();
    invalidateShared();
}

// Takes the same path as a successful change, with an empty failure, so a new promotion also
// brings the reload and the invalidation.
void PromotionsPage::published() {
    changeDone(QStringLiteral("Promotion en ligne sur Zelka."), {});
}

QVariantMap PromotionsUi::row(const QVariantMap &item) {
    return PromotionRules::row(item);
}

QVariantList PromotionsUi::targetOptions(const QVariantList &targets) {
    return PromotionRules::targetOptions(targets);
}

QStringList PromotionsUi::titleOptions(const QStringList &titles) {
    return PromotionRules::titleOptions(titles);
}

QString PromotionsUi::initialTitle(const QStringList &titles) {
    return PromotionRules::initialTitle(titles);
}

QString PromotionsUi::preview(const QString &discount, const QString &title, const QString &conditions) {
    return PromotionRules::preview(discount, title, conditions);
}

// Full day and month names, as in "vendredi 20 mars 2026". The local date is used, as in
// PromotionForm::submit(), so the day shown is the day sent.
QString PromotionsUi::longDate(const QDateTime &day) {
    return QLocale(QLocale::French, QLocale::France)
        .toString(day.toLocalTime().date(), QStringLiteral("dddd d MMMM yyyy"));
}

// Does nothing while a post is running or m_saisie is not free, so a second tap sends nothing.
void PromotionForm::submit(const QVariantMap &fields, const QDateTime &endDay) {
    if (m_running || !m_saisie.libre())
        return;
    PromotionRules::Draft draft;
    draft.target = fields.value(QStringLiteral("target")).toString();
    draft.title = fields.value(QStringLiteral("title")).toString();
    draft.discount = fields.value(QStringLiteral("discount")).toString();
    draft.conditions = fields.value(QStringLiteral("conditions")).toString();
    draft.endDay = endDay.toLocalTime().date();
    m_discountErreur = PromotionRules::discountOf(draft.discount).erreur;
    m_error.clear();
    // Stops before creationBody(), which would leave a refused discount out and publish the offer
    // without it. "150" ends here with its reason; an empty field has no error and goes on without
    // a percentage.
    if (!m_discountErreur.isEmpty()) {
        emit changed();
        return;
    }
    const QJsonObject body = PromotionRules::creationBody(draft);
    std::optional<SaisieUnique::Envoi> envoi = m_saisie.prendre(QStringLiteral("promotion"), body);
    if (!envoi)
        return;
    // Set before the coroutine starts, because that runs at once up to its first suspension and
    // its finish() clears the flag.
    m_running = true;
    emit changed();
    postPromotion(QPointer<PromotionForm>(this), std::move(*envoi));
}

// The state is updated and announced before created(), so whoever handles that signal finds the
// form idle. After a failure the text is kept in m_error and the form can be submitted again once
// m_saisie is free.
void PromotionForm::finish(const QString &failure) {
    m_running = false;
    m_error = failure;
    emit changed();
    if (failure.isEmpty())
        emit created();
}
