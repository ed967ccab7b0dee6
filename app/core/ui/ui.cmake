# The shared UI kit. Paths are relative to app/.
set(UI_SOURCES
  core/ui/uikit.h core/ui/uikit.cpp
  core/ui/remote_images.h core/ui/remote_images.cpp
  core/ui/icon_provider.h core/ui/icon_provider.cpp
  core/ui/emoji_provider.h core/ui/emoji_provider.cpp
  core/ui/validators.h core/ui/validators.cpp
  core/ui/nombre_saisi.h core/ui/nombre_saisi.cpp
  core/ui/month_grid.h core/ui/month_grid.cpp
  core/ui/press_sequences.h core/ui/press_sequences.cpp
  core/ui/stray_presses.h core/ui/stray_presses.cpp
  core/ui/reader_presses.h core/ui/reader_presses.cpp
  core/ui/saisie_unique.h core/ui/saisie_unique.cpp
)
set(UI_QML
  core/ui/AppIcon.qml
  core/ui/AppEmoji.qml
  core/ui/AppIconButton.qml
  core/ui/AppButton.qml
  core/ui/AppCard.qml
  core/ui/SectionTitle.qml
  core/ui/SnackBar.qml
  core/ui/BottomSheet.qml
  core/ui/DraggableSheet.qml
  core/ui/ConfirmDialog.qml
  core/ui/ErrorView.qml
  core/ui/LoadingState.qml
  core/ui/AppChip.qml
  core/ui/ChipGroup.qml
  core/ui/AppTextField.qml
  core/ui/DatePickerDialog.qml
  core/ui/TimePickerDialog.qml
  core/ui/PullToRefresh.qml
  core/ui/PlaceholderPage.qml
  core/ui/RoundedCorners.qml
  core/ui/AppComboBox.qml
  core/ui/AppMenu.qml
  core/ui/AppMenuItem.qml
  core/ui/AppToolTip.qml
  core/ui/AppCheckBox.qml
  core/ui/ModalScrim.qml
  core/ui/HeldAtStart.qml
)
# One line icon per file, 24x24, stroked in currentColor (see IconProvider).
set(UI_RESOURCES
  core/ui/icons/add.svg
  core/ui/icons/apps.svg
  core/ui/icons/arrow_back.svg
  core/ui/icons/bell.svg
  core/ui/icons/building.svg
  core/ui/icons/calendar.svg
  core/ui/icons/calendar_check.svg
  core/ui/icons/camera.svg
  core/ui/icons/cancel.svg
  core/ui/icons/cart_plus.svg
  core/ui/icons/celebration.svg
  core/ui/icons/check.svg
  core/ui/icons/chevron_left.svg
  core/ui/icons/chevron_right.svg
  core/ui/icons/clipboard.svg
  core/ui/icons/close.svg
  core/ui/icons/cloud_off.svg
  core/ui/icons/copy.svg
  core/ui/icons/delete.svg
  core/ui/icons/document.svg
  core/ui/icons/edit.svg
  core/ui/icons/error.svg
  core/ui/icons/expand_more.svg
  core/ui/icons/eye.svg
  core/ui/icons/eye_off.svg
  core/ui/icons/funnel.svg
  core/ui/icons/glass.svg
  core/ui/icons/grid.svg
  core/ui/icons/group.svg
  core/ui/icons/home.svg
  core/ui/icons/image.svg
  core/ui/icons/info.svg
  core/ui/icons/link.svg
  core/ui/icons/lock.svg
  core/ui/icons/logout.svg
  core/ui/icons/mail.svg
  core/ui/icons/moon.svg
  core/ui/icons/person.svg
  core/ui/icons/person_add.svg
  core/ui/icons/phone.svg
  core/ui/icons/point_of_sale.svg
  core/ui/icons/print.svg
  core/ui/icons/qr_code.svg
  core/ui/icons/qr_scanner.svg
  core/ui/icons/receipt.svg
  core/ui/icons/refresh.svg
  core/ui/icons/restaurant.svg
  core/ui/icons/room_service.svg
  core/ui/icons/school.svg
  core/ui/icons/search.svg
  core/ui/icons/settings.svg
  core/ui/icons/share.svg
  core/ui/icons/star.svg
  core/ui/icons/sun.svg
  core/ui/icons/sync.svg
  core/ui/icons/ticket.svg
  core/ui/icons/tools.svg
  core/ui/icons/upload.svg
  core/ui/icons/wallet.svg
  core/ui/icons/warning.svg
  core/ui/icons/workspaces.svg
)
