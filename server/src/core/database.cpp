#include "core/database.h"

#include "core/crypto.h"
#include "core/recordfields.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSqlError>
#include <QStringList>

#include <algorithm>

namespace zelka::server {

namespace {

// Step 24's figures of a ledger row `row` (its table, or NEW in a trigger),
// as finance_figures holds them: the deciding date is the first of
// "datePaiement", "date", "createdAt" that is set. Other figures would be a
// new step.
QString financeFiguresOf(const QString &row) {
    const QString moment =
        QStringLiteral("coalesce(json_extract(%1.data, '$.datePaiement'),"
                       " json_extract(%1.data, '$.date'), json_extract(%1.data, '$.createdAt'))")
            .arg(row);
    return QStringLiteral(
               "SELECT %1.id, %1.organization_id, substr(%2, 1, 10), %2, json_extract(%1.data, '$.montant'),"
               " json_extract(%1.data, '$.type'), json_extract(%1.data, '$.statut'), %1.created_at")
        .arg(row, moment);
}

// Each step moves the schema from version i to i + 1, inside one transaction.
// Steps are only ever appended: a released step is never edited.
const QList<QStringList> &migrationSteps() {
    static const QList<QStringList> steps = {
        // 1: accounts, organisations, tokens, idempotency records, first records.
        {
            QStringLiteral("CREATE TABLE organizations ("
                           " id TEXT PRIMARY KEY,"
                           " name TEXT NOT NULL,"
                           " owner_account_id TEXT,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE accounts ("
                           " id TEXT PRIMARY KEY,"
                           " email TEXT NOT NULL UNIQUE,"
                           " phone TEXT UNIQUE,"
                           " password_hash TEXT NOT NULL,"
                           " first_name TEXT NOT NULL,"
                           " last_name TEXT NOT NULL DEFAULT '',"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " role TEXT,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX accounts_org ON accounts(organization_id)"),
            QStringLiteral("CREATE TABLE tokens ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),"
                           " token_hash TEXT NOT NULL UNIQUE,"
                           " pair_id INTEGER,"
                           " created_at INTEGER NOT NULL,"
                           " expires_at INTEGER NOT NULL,"
                           " used_at INTEGER,"
                           " revoked_at INTEGER)"),
            QStringLiteral("CREATE INDEX tokens_account ON tokens(account_id, kind)"),
            QStringLiteral("CREATE TABLE idempotency_keys ("
                           " scope TEXT NOT NULL,"
                           " key TEXT NOT NULL,"
                           " method TEXT NOT NULL,"
                           " path TEXT NOT NULL,"
                           " status INTEGER NOT NULL,"
                           " content_type TEXT NOT NULL,"
                           " body BLOB NOT NULL,"
                           " created_at INTEGER NOT NULL,"
                           " PRIMARY KEY (scope, key))"),
            QStringLiteral("CREATE TABLE reservations ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " statut TEXT,"
                           " data TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX reservations_org ON reservations(organization_id, statut)"),
            QStringLiteral("CREATE TABLE finance_transactions ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " statut TEXT,"
                           " data TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX finance_transactions_org ON finance_transactions(organization_id, statut)"),
        },
        // 2: team members sign in with tokens only, so an account may lack an
        // e-mail and a password, and a removed member's account is disabled.
        // SQLite cannot relax a column, hence the copy of the table.
        {
            QStringLiteral("CREATE TABLE accounts_next ("
                           " id TEXT PRIMARY KEY,"
                           " email TEXT UNIQUE,"
                           " phone TEXT UNIQUE,"
                           " password_hash TEXT,"
                           " first_name TEXT NOT NULL,"
                           " last_name TEXT NOT NULL DEFAULT '',"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " role TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " disabled_at INTEGER)"),
            QStringLiteral(
                "INSERT INTO accounts_next (id, email, phone, password_hash, first_name, last_name,"
                " organization_id, role, created_at)"
                " SELECT id, email, phone, password_hash, first_name, last_name, organization_id,"
                " role, created_at FROM accounts"),
            QStringLiteral("DROP TABLE accounts"),
            QStringLiteral("ALTER TABLE accounts_next RENAME TO accounts"),
            QStringLiteral("CREATE INDEX accounts_org ON accounts(organization_id)"),
            QStringLiteral("CREATE TABLE marketplace_tokens ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " token_hash TEXT NOT NULL UNIQUE,"
                           " created_at INTEGER NOT NULL,"
                           " expires_at INTEGER NOT NULL,"
                           " used_at INTEGER)"),
            QStringLiteral("CREATE TABLE organization_features ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " feature_key TEXT NOT NULL,"
                           " enabled INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL,"
                           " PRIMARY KEY (organization_id, feature_key))"),
            QStringLiteral("CREATE TABLE organization_sectors ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " position INTEGER NOT NULL,"
                           " sector TEXT NOT NULL,"
                           " PRIMARY KEY (organization_id, position))"),
            QStringLiteral("CREATE TABLE team_members ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " nom TEXT NOT NULL,"
                           " role TEXT NOT NULL,"
                           " telephone TEXT,"
                           " espace_id TEXT,"
                           " code TEXT NOT NULL,"
                           " code_expires_at INTEGER NOT NULL,"
                           " code_used_at INTEGER,"
                           " invited_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX team_members_org ON team_members(organization_id, created_at)"),
            QStringLiteral("CREATE INDEX team_members_code ON team_members(code)"),
        },
        // 3: spaces and menu orders (free-form JSON records for now) and the
        // devices that receive an account's push messages. A device token is
        // kept only as its SHA-256 hash, like the other tokens.
        {
            QStringLiteral("CREATE TABLE espaces ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " statut TEXT,"
                           " data TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX espaces_org ON espaces(organization_id, statut)"),
            QStringLiteral("CREATE TABLE menu_commandes ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " statut TEXT,"
                           " data TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX menu_commandes_org ON menu_commandes(organization_id, statut)"),
            QStringLiteral("CREATE TABLE device_tokens ("
                           " token_hash TEXT PRIMARY KEY,"
                           " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " app TEXT NOT NULL,"
                           " platform TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX device_tokens_account ON device_tokens(account_id)"),
        },
        // 4: date ranges blocked on a space, as UTC milliseconds, so that the
        // calendar can ask for the ranges that touch one month.
        {
            QStringLiteral("CREATE TABLE espace_blocages ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " date_debut INTEGER NOT NULL,"
                           " date_fin INTEGER NOT NULL,"
                           " motif TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX espace_blocages_space ON espace_blocages(organization_id, espace_id,"
                           " date_debut)"),
        },
        // 5: booking links with the per-space deposit setting, the dates a space
        // was seen in use, the deposits customers paid through the links, and
        // the marketplace promotions. Deposits keep no foreign key to a space
        // or a link: money records outlive what they were paid for.
        {
            QStringLiteral("CREATE TABLE booking_links ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL,"
                           " espace_nom TEXT NOT NULL,"
                           " code TEXT NOT NULL UNIQUE,"
                           " mode TEXT NOT NULL,"
                           " status TEXT NOT NULL,"
                           " prefill_nom TEXT,"
                           " prefill_tel TEXT,"
                           " expires_at INTEGER,"
                           " deposit_amount REAL,"
                           " view_count INTEGER NOT NULL DEFAULT 0,"
                           " usage_count INTEGER NOT NULL DEFAULT 0,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX booking_links_org ON booking_links(organization_id, created_at)"),
            QStringLiteral("CREATE TABLE booking_space_config ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " acompte_obligatoire INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL,"
                           " PRIMARY KEY (organization_id, espace_id))"),
            QStringLiteral("CREATE TABLE booking_occupations ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " date INTEGER NOT NULL,"
                           " note TEXT,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX booking_occupations_org ON booking_occupations(organization_id, date)"),
            QStringLiteral("CREATE TABLE booking_deposits ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " link_id TEXT,"
                           " espace_id TEXT,"
                           " reservation_id TEXT,"
                           " reference TEXT,"
                           " client_nom TEXT,"
                           " amount REAL NOT NULL,"
                           " status TEXT NOT NULL,"
                           " paid_out INTEGER NOT NULL DEFAULT 0,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL,"
                           " settled_at INTEGER)"),
            QStringLiteral(
                "CREATE INDEX booking_deposits_org ON booking_deposits(organization_id, created_at)"),
            QStringLiteral("CREATE TABLE promotions ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " target_type TEXT NOT NULL,"
                           " target_id TEXT NOT NULL,"
                           " title TEXT NOT NULL,"
                           " discount_pct INTEGER,"
                           " conditions TEXT NOT NULL,"
                           " ends_at INTEGER NOT NULL,"
                           " active INTEGER NOT NULL,"
                           " views INTEGER NOT NULL DEFAULT 0,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX promotions_org ON promotions(organization_id, created_at)"),
        },
        // 6: an Idempotency-Key is bound to the body of its first request, and
        // every token belongs to the family of the sign-in that started it, so
        // a spent refresh token coming back can end the whole family.
        {
            QStringLiteral("ALTER TABLE idempotency_keys ADD COLUMN body_hash TEXT"),
            QStringLiteral("ALTER TABLE tokens ADD COLUMN family_id TEXT"),
            QStringLiteral("CREATE INDEX tokens_family ON tokens(family_id)"),
        },
        // 7: each register's product catalogue, and one finance transaction
        // per reference and organisation (a sale pushed again finds its first).
        {
            QStringLiteral("CREATE TABLE pos_produits ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " caisse_id TEXT NOT NULL,"
                           " nom TEXT NOT NULL,"
                           " categorie TEXT NOT NULL,"
                           " prix REAL NOT NULL,"
                           " stock INTEGER,"
                           " image_url TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX pos_produits_caisse ON pos_produits(organization_id, caisse_id, created_at)"),
            QStringLiteral("CREATE TABLE finance_references ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " reference TEXT NOT NULL,"
                           " transaction_id TEXT NOT NULL,"
                           " PRIMARY KEY (organization_id, reference))"),
        },
        // 8: a member's own picture and the organisation's logo (addresses of
        // pictures held by the image service).
        {
            QStringLiteral("ALTER TABLE accounts ADD COLUMN avatar_url TEXT"),
            QStringLiteral("ALTER TABLE organizations ADD COLUMN logo_url TEXT"),
        },
        // 9: the guests' QR badges of a reservation. The code is what the
        // entrance scans, so it is unique across every organisation.
        {
            QStringLiteral("CREATE TABLE qr_badges ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " reservation_id TEXT NOT NULL REFERENCES reservations(id) ON DELETE CASCADE,"
                           " code_qr TEXT NOT NULL UNIQUE,"
                           " nom_invite TEXT NOT NULL,"
                           " telephone TEXT,"
                           " type_badge TEXT NOT NULL,"
                           " table_assignee TEXT,"
                           " statut TEXT NOT NULL,"
                           " checked_in INTEGER NOT NULL DEFAULT 0,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX qr_badges_reservation ON qr_badges(organization_id, reservation_id, "
                           "created_at)"),
        },
        // 10: the products of each space's digital menu, which a register can
        // copy into its catalogue; they go with their space.
        {
            QStringLiteral("CREATE TABLE menu_produits ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " ordre INTEGER NOT NULL,"
                           " data TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX menu_produits_espace ON menu_produits(organization_id, espace_id, ordre)"),
        },
        // 11: a reference no longer names one transaction only: two registers
        // may number their sales alike, and each sale must reach the ledger.
        {
            QStringLiteral("CREATE TABLE finance_references_new ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " reference TEXT NOT NULL,"
                           " transaction_id TEXT NOT NULL,"
                           " PRIMARY KEY (organization_id, reference, transaction_id))"),
            QStringLiteral(
                "INSERT INTO finance_references_new SELECT organization_id, reference, transaction_id"
                " FROM finance_references"),
            QStringLiteral("DROP TABLE finance_references"),
            QStringLiteral("ALTER TABLE finance_references_new RENAME TO finance_references"),
        },
        // 12: the lists are read a slice at a time, oldest first, and a
        // reservation's payments and a space's bookings by what they name.
        {
            QStringLiteral("CREATE INDEX reservations_created ON reservations(organization_id, created_at)"),
            QStringLiteral("CREATE INDEX finance_transactions_created"
                           " ON finance_transactions(organization_id, created_at)"),
            QStringLiteral("CREATE INDEX espaces_created ON espaces(organization_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX menu_commandes_created ON menu_commandes(organization_id, created_at)"),
            QStringLiteral(
                "CREATE INDEX finance_transactions_reservation"
                " ON finance_transactions(organization_id, json_extract(data, '$.reservationId'))"),
            QStringLiteral("CREATE INDEX reservations_espace"
                           " ON reservations(organization_id, json_extract(data, '$.espaceId'))"),
        },
        // 13: an import looks each name up among the register's products, in
        // any case: by index, however many the register holds.
        {
            QStringLiteral(
                "CREATE INDEX pos_produits_nom ON pos_produits(organization_id, caisse_id, lower(nom))"),
        },
        // 14: a space's tables for table ordering, each with the token of its
        // public menu page (what its QR code carries); they go with the space.
        {
            QStringLiteral("CREATE TABLE menu_tables ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " numero INTEGER NOT NULL,"
                           " token TEXT NOT NULL UNIQUE,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX menu_tables_espace ON menu_tables(organization_id, espace_id, numero)"),
            QStringLiteral("CREATE INDEX menu_commandes_table"
                           " ON menu_commandes(organization_id, json_extract(data, '$.table.id'))"),
        },
        // 15: online ticketing events and the tickets sold for them; a ticket's
        // code is found by the gate, an event's figures are counted by type.
        {
            QStringLiteral("CREATE TABLE billetterie_events ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " titre TEXT NOT NULL,"
                           " lieu TEXT,"
                           " date_vovad TEXT,"
                           " actif INTEGER NOT NULL DEFAULT 1,"
                           " token TEXT NOT NULL UNIQUE,"
                           " types TEXT NOT NULL,"
                           " created_by TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX billetterie_events_org ON billetterie_events(organization_id, created_at)"),
            QStringLiteral("CREATE TABLE billetterie_tickets ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " event_id TEXT NOT NULL REFERENCES billetterie_events(id) ON DELETE CASCADE,"
                           " type_index INTEGER NOT NULL,"
                           " acheteur_nom TEXT NOT NULL,"
                           " code_qr TEXT NOT NULL UNIQUE,"
                           " prix INTEGER NOT NULL,"
                           " statut TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX billetterie_tickets_event ON billetterie_tickets(event_id, type_index)"),
        },
        // 16: the organisation's promo codes (a code once per organisation)
        // and each space's menu settings (pick-up, loyalty), one record per
        // kind; the settings go with their space.
        {
            QStringLiteral("CREATE TABLE menu_promos ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " code TEXT NOT NULL,"
                           " data TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL,"
                           " UNIQUE (organization_id, code))"),
            QStringLiteral("CREATE TABLE menu_reglages ("
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " espace_id TEXT NOT NULL REFERENCES espaces(id) ON DELETE CASCADE,"
                           " sorte TEXT NOT NULL,"
                           " data TEXT NOT NULL,"
                           " updated_at INTEGER NOT NULL,"
                           " PRIMARY KEY (organization_id, espace_id, sorte))"),
        },
        // 17: the waivers and receipts registered for verification; the code is
        // what the paper's QR code carries, so it is unique across every
        // organisation.
        {
            QStringLiteral("CREATE TABLE verified_documents ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " account_id TEXT NOT NULL,"
                           " code TEXT NOT NULL UNIQUE,"
                           " type TEXT NOT NULL,"
                           " org_name TEXT NOT NULL,"
                           " guest_name TEXT NOT NULL,"
                           " amount INTEGER,"
                           " doc_date TEXT NOT NULL,"
                           " details TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX verified_documents_org ON verified_documents(organization_id, created_at)"),
        },
        // 18: the presentation video of each space's ordering link; it goes
        // with the space.
        {
            QStringLiteral("CREATE TABLE menu_vitrines ("
                           " espace_id TEXT PRIMARY KEY REFERENCES espaces(id) ON DELETE CASCADE,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " video_url TEXT NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
        },
        // 19: the service's own administration: who administers the platform,
        // its settings, what happened on it (newest first, per organisation
        // too), the requests for access left on the public site, and the
        // texts of the public download page that differ from their default.
        {
            QStringLiteral("ALTER TABLE accounts ADD COLUMN platform_admin INTEGER NOT NULL DEFAULT 0"),
            // Suspended by an administrator: no sign-in, no token, until reactivated.
            QStringLiteral("ALTER TABLE accounts ADD COLUMN suspended_at INTEGER"),
            QStringLiteral("CREATE TABLE platform_settings ("
                           " key TEXT PRIMARY KEY,"
                           " value TEXT NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE activity_log ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " organization_id TEXT,"
                           " account_id TEXT,"
                           " action TEXT NOT NULL,"
                           " entity_type TEXT NOT NULL DEFAULT '',"
                           " entity_id TEXT,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX activity_log_created ON activity_log(created_at, id)"),
            QStringLiteral("CREATE INDEX activity_log_org ON activity_log(organization_id, created_at, id)"),
            QStringLiteral("CREATE TABLE access_requests ("
                           " id TEXT PRIMARY KEY,"
                           " name TEXT NOT NULL,"
                           " email TEXT NOT NULL DEFAULT '',"
                           " phone TEXT NOT NULL DEFAULT '',"
                           " message TEXT NOT NULL DEFAULT '',"
                           " status TEXT NOT NULL DEFAULT 'new',"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE landing_texts ("
                           " key TEXT PRIMARY KEY,"
                           " value TEXT NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            // The owners' withdrawal requests that an administrator pays by
            // hand ("PENDING", then "PAID" or "FAILED"); "SIMULATION" marks
            // one made from test credits, which owes no real money. Named
            // apart from the wallet's own table, which the wallet's routes
            // keep: the two meet when both stand.
            QStringLiteral("CREATE TABLE payout_requests ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " montant INTEGER NOT NULL,"
                           " method TEXT,"
                           " number TEXT,"
                           " mode TEXT NOT NULL DEFAULT 'REEL',"
                           " status TEXT NOT NULL DEFAULT 'PENDING',"
                           " ref TEXT,"
                           " reason TEXT,"
                           " created_at INTEGER NOT NULL,"
                           " settled_at INTEGER)"),
            QStringLiteral("CREATE INDEX payout_requests_status ON payout_requests(status, created_at)"),
        },
        // 20: the money side: where the organisation is paid, its wallet's
        // movements and the withdrawals asked from it, and its customers'
        // disputes with their threads. Self-contained: names no table of
        // another step but the organisations.
        {
            QStringLiteral("CREATE TABLE org_payouts ("
                           " organization_id TEXT PRIMARY KEY REFERENCES organizations(id),"
                           " method TEXT,"
                           " number TEXT,"
                           " name TEXT,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE wallet_entries ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " net INTEGER NOT NULL,"
                           " statut TEXT NOT NULL,"
                           " libelle TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX wallet_entries_created ON wallet_entries(organization_id, created_at)"),
            QStringLiteral("CREATE TABLE wallet_payouts ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " entry_id TEXT NOT NULL REFERENCES wallet_entries(id),"
                           " montant INTEGER NOT NULL,"
                           " method TEXT,"
                           " number TEXT,"
                           " mode TEXT NOT NULL,"
                           " status TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE disputes ("
                           " id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL REFERENCES organizations(id),"
                           " number TEXT NOT NULL,"
                           " status TEXT NOT NULL,"
                           " data TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL,"
                           " updated_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX disputes_created ON disputes(organization_id, created_at)"),
            QStringLiteral("CREATE TABLE dispute_messages ("
                           " id TEXT PRIMARY KEY,"
                           " dispute_id TEXT NOT NULL REFERENCES disputes(id) ON DELETE CASCADE,"
                           " author TEXT NOT NULL,"
                           " author_name TEXT NOT NULL,"
                           " body TEXT NOT NULL,"
                           " files TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE INDEX dispute_messages_dispute ON dispute_messages(dispute_id, created_at)"),
        },
        // 21: one record of each withdrawal. The administrators pay and fail
        // the wallet's own withdrawals, so these gain what settling writes
        // (the transfer reference, the reason, when); a movement says whether
        // it came from test credits, so a withdrawal made from them is known
        // as a simulation. Until now only the test route credited a wallet:
        // every credit and every withdrawal so far was a simulation. The
        // administrators' separate request table goes: only a test route
        // ever filled it, no owner could ask into it.
        {
            QStringLiteral("ALTER TABLE wallet_payouts ADD COLUMN ref TEXT"),
            QStringLiteral("ALTER TABLE wallet_payouts ADD COLUMN reason TEXT"),
            QStringLiteral("ALTER TABLE wallet_payouts ADD COLUMN settled_at INTEGER"),
            QStringLiteral("ALTER TABLE wallet_entries ADD COLUMN mode TEXT NOT NULL DEFAULT 'REEL'"),
            QStringLiteral("UPDATE wallet_entries SET mode = 'SIMULATION'"),
            QStringLiteral("UPDATE wallet_payouts SET mode = 'SIMULATION'"),
            QStringLiteral("CREATE INDEX wallet_payouts_status ON wallet_payouts(status, created_at)"),
            QStringLiteral("DROP TABLE payout_requests"),
        },
        // 22: the sessions administrators open to view the app as a user. A
        // token of such a family is that user's, marked with who is looking
        // and when the view ends, renewals included.
        {
            QStringLiteral("CREATE TABLE viewing_sessions ("
                           " family_id TEXT PRIMARY KEY,"
                           " admin_account_id TEXT NOT NULL,"
                           " account_id TEXT NOT NULL,"
                           " ends_at INTEGER NOT NULL)"),
        },
        // 23: the month's figures pick the ledger's rows by the day each date
        // key names (its first ten characters), by index.
        {
            QStringLiteral("CREATE INDEX finance_transactions_day_paiement ON finance_transactions("
                           "organization_id, substr(json_extract(data, '$.datePaiement'), 1, 10))"),
            QStringLiteral("CREATE INDEX finance_transactions_day_date ON finance_transactions("
                           "organization_id, substr(json_extract(data, '$.date'), 1, 10))"),
            QStringLiteral("CREATE INDEX finance_transactions_day_created ON finance_transactions("
                           "organization_id, substr(json_extract(data, '$.createdAt'), 1, 10))"),
        },
        // 24: what the month's figures read of each transaction, kept beside
        // the ledger by triggers so that a month is read without its records'
        // notes: its amount, type and status, and its deciding date, the
        // first of "datePaiement", "date", "createdAt" that is set (whatever
        // the keys after it say), with that date's first ten characters (the
        // day written) indexed. A key set to no date leaves its row out of
        // every month instead of in every month's read.
        {
            QStringLiteral("CREATE TABLE finance_figures ("
                           " transaction_id TEXT PRIMARY KEY,"
                           " organization_id TEXT NOT NULL,"
                           " day TEXT,"
                           " moment,"
                           " montant,"
                           " type,"
                           " statut,"
                           " created_at INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX finance_figures_day ON finance_figures(organization_id, day)"),
            QStringLiteral("CREATE TRIGGER finance_figures_insert AFTER INSERT ON finance_transactions BEGIN"
                           " INSERT INTO finance_figures %1; END")
                .arg(financeFiguresOf(QStringLiteral("NEW"))),
            QStringLiteral("CREATE TRIGGER finance_figures_update AFTER UPDATE ON finance_transactions BEGIN"
                           " DELETE FROM finance_figures WHERE transaction_id = OLD.id;"
                           " INSERT INTO finance_figures %1; END")
                .arg(financeFiguresOf(QStringLiteral("NEW"))),
            QStringLiteral("CREATE TRIGGER finance_figures_delete AFTER DELETE ON finance_transactions BEGIN"
                           " DELETE FROM finance_figures WHERE transaction_id = OLD.id; END"),
            QStringLiteral("INSERT INTO finance_figures %1 FROM finance_transactions")
                .arg(financeFiguresOf(QStringLiteral("finance_transactions"))),
            QStringLiteral("DROP INDEX finance_transactions_day_paiement"),
            QStringLiteral("DROP INDEX finance_transactions_day_date"),
            QStringLiteral("DROP INDEX finance_transactions_day_created"),
        },
        // 25: the rows step 24 put in no month that the summary of schema 23
        // counted take back that month (keepSchema23Days, below).
        {},
    };
    return steps;
}

// What the summary of schema 23 made of a date key: the text trimmed, read
// as an ISO 8601 instant or a bare date (local midnight), in Qt's lenient
// reading ("2026/01/14" is a date to it). Kept as it was: step 25 must place
// the rows as that summary did, whatever the rules become.
std::optional<QDateTime> schema23Instant(const QJsonValue &value) {
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!instant.isValid())
        instant = QDateTime::fromString(text, Qt::ISODate);
    if (!instant.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        instant = day.startOfDay();
    }
    return instant;
}

// Whether the summary of schema 23 read the row for the month of `day`: it
// took, by index, the rows with a date key whose first ten characters (as
// SQLite cuts them, given in `written`) lie within two days of the month, or
// do not start with a digit. At the calendar's ends it had no bound to give
// (Qt writes no text for a day before the year 1 or after 9999, and SQLite
// took the missing text as NULL), so December 9999 and January of the year 1
// read no row by its day: one dated there was in no month at all. That was a
// fault, not a rule to keep, and a row written there today is placed: the
// step bounds those months by the calendar's ends, as the summary now does.
bool schema23ReadRowFor(const QDate &day, const QVariantList &written) {
    const QDate first(day.year(), day.month(), 1);
    const QByteArray from = std::max(first.addDays(-2), QDate(1, 1, 1)).toString(Qt::ISODate).toUtf8();
    const QByteArray to =
        std::min(first.addMonths(1).addDays(1), QDate(9999, 12, 31)).toString(Qt::ISODate).toUtf8();
    return std::any_of(written.begin(), written.end(), [&](const QVariant &cut) {
        if (cut.isNull())
            return false;
        // SQLite compares texts byte by byte, as UTF-8.
        const QByteArray text = cut.toString().toUtf8();
        return (text >= from && text <= to) || text < "0" || text >= ":";
    });
}

// The day the summary of schema 23 gave an instant: its local day. Where the
// server's zone or a written offset moves it past the calendar's ends (into
// the year 10000, before the year 1), where no month is read, the day written
// stands, as for a row written today.
QDate schema23Day(const QDateTime &instant) {
    const QDate local = instant.toLocalTime().date();
    if (local.isValid() && local.year() >= 1 && local.year() <= 9999)
        return local;
    return instant.date();
}

// Step 25. Step 24 gave each ledger row the day of its first date key that
// is set, and none when that key is no date; the summary of schema 23 took
// the first key that read as an instant (" 2026-01-12" trimmed, "2026/01/14",
// "date" after a "datePaiement" of "2026-02-30" or "", "createdAt" after a
// "date" of "15/01/2026"), and counted the row in that day's month when it had
// read the row for that month. Each row whose day differs gets that one back
// (or none, when that summary never counted it), so that every month adds up
// as it did before the upgrade. The records themselves are not touched.
void keepSchema23Days(Database &db) {
    // Only the three date keys are read, as text when they are text, never
    // the whole record: a ledger with long notes is read once, by SQLite.
    QString keys;
    for (const char *key : {"datePaiement", "date", "createdAt"})
        keys += QStringLiteral("CASE json_type(t.data, '$.%1') WHEN 'text' THEN json_extract(t.data, '$.%1') END,"
                               " substr(json_extract(t.data, '$.%1'), 1, 10), ")
                    .arg(QLatin1String(key));
    QSqlQuery rows = db.exec(QStringLiteral("SELECT t.id, ") + keys +
                             QStringLiteral("f.moment FROM finance_transactions t"
                                            " JOIN finance_figures f ON f.transaction_id = t.id"));
    struct Change {
        QString id;
        QVariant moment;
    };
    QList<Change> changes;
    while (rows.next()) {
        std::optional<QDateTime> instant;
        for (int key = 0; key < 3 && !instant; ++key) {
            const QVariant text = rows.value(1 + 2 * key);
            if (!text.isNull())
                instant = schema23Instant(QJsonValue(text.toString()));
        }
        std::optional<QDate> before;
        if (instant) {
            const QDate day = schema23Day(*instant);
            if (schema23ReadRowFor(day, {rows.value(2), rows.value(4), rows.value(6)}))
                before = day;
        }
        const QVariant moment = rows.value(7);
        const std::optional<QDate> now = records::dayOf(
            moment.typeId() == QMetaType::QString ? QJsonValue(moment.toString()) : QJsonValue());
        if (before == now)
            continue;
        changes.append(
            {rows.value(0).toString(), before ? QVariant(instant->toString(Qt::ISODateWithMs)) : QVariant()});
    }
    for (const Change &change : changes)
        db.exec(QStringLiteral("UPDATE finance_figures SET moment = ?, day = substr(?, 1, 10)"
                               " WHERE transaction_id = ?"),
                {change.moment, change.moment, change.id});
}

// Steps that need more than SQL, run after their statements, inside their
// transaction.
void finishStep(Database &db, int step) {
    if (step == 25)
        keepSchema23Days(db);
}

} // namespace

Database::~Database() {
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

int Database::schemaVersion() {
    return int(migrationSteps().size());
}

bool Database::open(const QString &path, std::optional<int> upToVersion) {
    m_connectionName = QStringLiteral("zelka-server-") + crypto::newId();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!m_db.isValid()) {
        m_error = QStringLiteral("Pilote SQLite indisponible");
        return false;
    }
    m_db.setDatabaseName(path.isEmpty() ? QStringLiteral(":memory:") : path);
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return false;
    }
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        if (!path.isEmpty()) {
            QSqlQuery q = exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            if (!q.next() || q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0) {
                m_error = QStringLiteral("Impossible de passer la base en mode WAL");
                return false;
            }
            exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        }
        return migrate(upToVersion.value_or(schemaVersion()));
    } catch (const DbError &e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
}

int Database::currentVersion() {
    QSqlQuery q = exec(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

bool Database::migrate(int target) {
    const auto &steps = migrationSteps();
    target = std::min<int>(target, int(steps.size()));
    int version = currentVersion();
    if (version > steps.size()) {
        m_error = QStringLiteral("La base est d'une version plus récente (%1) que ce serveur (%2)")
                      .arg(version)
                      .arg(steps.size());
        return false;
    }
    if (version >= target)
        return true;
    // A step may copy a table and drop the old one; with foreign keys on, the
    // drop would cascade into the rows that point at it. The pragma has no
    // effect inside a transaction, so it is switched around the steps, and
    // each step proves it left every reference intact before it commits.
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    while (version < target) {
        Transaction tx(*this);
        for (const QString &statement : steps[version])
            exec(statement);
        finishStep(*this, version + 1);
        if (exec(QStringLiteral("PRAGMA foreign_key_check")).next())
            throw DbError("migration step " + std::to_string(version + 1) + " broke a foreign key");
        // PRAGMA takes no bound parameter; the value is a constant of this build.
        exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        tx.commit();
        ++version;
    }
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return true;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values) {
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        throw DbError(("prepare: " + q.lastError().text() + " [" + sql + "]").toStdString());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(("exec: " + q.lastError().text() + " [" + sql + "]").toStdString());
    return q;
}

void Database::begin() {
    if (!m_db.transaction())
        throw DbError(("begin: " + m_db.lastError().text()).toStdString());
    m_inTransaction = true;
}

void Database::commit() {
    m_inTransaction = false;
    if (!m_db.commit())
        throw DbError(("commit: " + m_db.lastError().text()).toStdString());
}

void Database::rollback() {
    m_inTransaction = false;
    m_db.rollback();
}

} // namespace zelka::server
