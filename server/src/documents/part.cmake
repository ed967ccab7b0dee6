# Waivers and manual receipts registered for verification, and the public
# page their QR code leads to.
list(APPEND SERVER_SOURCES
  src/documents/document_routes.cpp
)
