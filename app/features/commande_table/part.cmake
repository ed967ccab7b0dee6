# Table ordering, service side: the menu's back-end client and the order
# record, the orders desk with its cards, the kitchen display with its beep (sounds/make_kitchen_beep.py
# writes it) and the kitchen ticket.
list(APPEND PART_SOURCES
  features/commande_table/data/menu_api.h features/commande_table/data/menu_api.cpp
  features/commande_table/data/menu_commande.h features/commande_table/data/menu_commande.cpp
  features/commande_table/data/kitchen_beep.h features/commande_table/data/kitchen_beep.cpp
  features/commande_table/data/kitchen_ticket.h features/commande_table/data/kitchen_ticket.cpp
  features/commande_table/data/cartes_model.h features/commande_table/data/cartes_model.cpp
  features/commande_table/data/kds_model.h features/commande_table/data/kds_model.cpp
  features/commande_table/data/menu_commandes_model.h features/commande_table/data/menu_commandes_model.cpp
  features/commande_table/data/livraison_controls.h features/commande_table/data/livraison_controls.cpp
  features/commande_table/data/menu_qr_poster.h features/commande_table/data/menu_qr_poster.cpp
  features/commande_table/data/menu_tables_model.h features/commande_table/data/menu_tables_model.cpp
)
list(APPEND PART_QML
  features/commande_table/presentation/MenuHubScreen.qml
  features/commande_table/presentation/KdsScreen.qml
  features/commande_table/presentation/KdsCard.qml
  features/commande_table/presentation/MenuCommandesScreen.qml
  features/commande_table/presentation/CommandeCard.qml
  features/commande_table/presentation/LivraisonControles.qml
  features/commande_table/presentation/TempsPreparationDialog.qml
  features/commande_table/presentation/LivreurSheet.qml
  features/commande_table/presentation/LienPartageSheet.qml
  features/commande_table/presentation/MenuTablesScreen.qml
  features/commande_table/presentation/TableQrSheet.qml
)
list(APPEND PART_RESOURCES
  features/commande_table/sounds/kitchen_beep.wav
)
# The beep plays through the media module (app/modules/media).
# The menu's settings and figures: reviews, pick-up and delivery settings,
# promo codes, the sales figures and loyalty.
list(APPEND PART_SOURCES
  features/commande_table/data/menu_avis_model.h features/commande_table/data/menu_avis_model.cpp
  features/commande_table/data/menu_analytics_model.h features/commande_table/data/menu_analytics_model.cpp
  features/commande_table/data/menu_promos_model.h features/commande_table/data/menu_promos_model.cpp
  features/commande_table/data/menu_reglages_model.h features/commande_table/data/menu_reglages_model.cpp
  features/commande_table/data/menu_retrait_model.h features/commande_table/data/menu_retrait_model.cpp
  features/commande_table/data/menu_fidelite_model.h features/commande_table/data/menu_fidelite_model.cpp
)
list(APPEND PART_QML
  features/commande_table/presentation/MenuAvisScreen.qml
  features/commande_table/presentation/MenuRetraitScreen.qml
  features/commande_table/presentation/MenuPromosScreen.qml
  features/commande_table/presentation/MenuAnalyticsScreen.qml
  features/commande_table/presentation/MenuFideliteScreen.qml
  features/commande_table/presentation/MenuSwitch.qml
)
# The menu's catalogue and product form, its presentation video, and the
# waiter's table scanner with the table view.
list(APPEND PART_SOURCES
  features/commande_table/data/menu_produit_form.h features/commande_table/data/menu_produit_form.cpp
  features/commande_table/data/menu_catalogue.h features/commande_table/data/menu_catalogue.cpp
  features/commande_table/data/menu_vitrine.h features/commande_table/data/menu_vitrine.cpp
  features/commande_table/data/menu_scan.h features/commande_table/data/menu_scan.cpp
)
list(APPEND PART_QML
  features/commande_table/presentation/MenuCatalogueScreen.qml
  features/commande_table/presentation/MenuProduitFormSheet.qml
  features/commande_table/presentation/MenuFormSwitch.qml
  features/commande_table/presentation/MenuVitrineScreen.qml
  features/commande_table/presentation/MenuScanScreen.qml
  features/commande_table/presentation/TableCommandesScreen.qml
)
