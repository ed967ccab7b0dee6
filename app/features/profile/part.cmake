# The profile and settings hub: the account, its edits, sign-out and settings.
list(APPEND PART_SOURCES
  features/profile/data/profile_rules.h features/profile/data/profile_rules.cpp
  features/profile/data/profile_hub.h features/profile/data/profile_hub.cpp
  features/profile/data/sign_out_check.h features/profile/data/sign_out_check.cpp
)
list(APPEND PART_QML
  features/profile/presentation/ProfileScreen.qml
  features/profile/presentation/ProfileHeader.qml
  features/profile/presentation/SettingsSection.qml
  features/profile/presentation/SettingsTile.qml
  features/profile/presentation/TeamPreviewCard.qml
  features/profile/presentation/EditFieldDialog.qml
  features/profile/presentation/ChangePasswordDialog.qml
  features/profile/presentation/LanguageSheet.qml
  features/profile/presentation/AboutDialog.qml
  features/profile/presentation/SignOutDialog.qml
)
