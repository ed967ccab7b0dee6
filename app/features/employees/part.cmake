# The team screen and its invitations (the team data itself is the shell's).
list(APPEND PART_SOURCES
  features/employees/data/invitation_message.h features/employees/data/invitation_message.cpp
  features/employees/data/team_screen.h features/employees/data/team_screen.cpp
)
list(APPEND PART_QML
  features/employees/presentation/TeamScreen.qml
  features/employees/presentation/TeamSectionHeader.qml
  features/employees/presentation/EmployeeTile.qml
  features/employees/presentation/InvitationTile.qml
  features/employees/presentation/RoleSheet.qml
  features/employees/presentation/InviteSheet.qml
)
list(APPEND PART_RESOURCES
  core/ui/icons/send.svg
  core/ui/icons/person_remove.svg
  core/ui/icons/chat.svg
)
