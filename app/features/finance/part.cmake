# The ledger: the month's totals, the year's chart, the month's transactions
# by day, recording and deleting them.
list(APPEND PART_SOURCES
  features/finance/data/finance_data.h features/finance/data/finance_data.cpp
  features/finance/data/finance_screen.h features/finance/data/finance_screen.cpp
)
list(APPEND PART_QML
  features/finance/presentation/FinanceScreen.qml
  features/finance/presentation/AnnualBarChart.qml
  features/finance/presentation/AddTransactionSheet.qml
  features/finance/presentation/TransactionDetailSheet.qml
)
