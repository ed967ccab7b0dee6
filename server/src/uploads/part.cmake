# The image service stand-in: the unsigned upload and the stored images,
# outside /api/v1.
list(APPEND SERVER_SOURCES
  src/uploads/upload_routes.cpp
)
