# Photo upload to the image service: picking, preparing and sending pictures.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/services/image_upload/image_service_config.h core/services/image_upload/image_service_config.cpp
  core/services/image_upload/image_upload_exception.h core/services/image_upload/image_upload_exception.cpp
  core/services/image_upload/multipart_form.h core/services/image_upload/multipart_form.cpp
  core/services/image_upload/image_preparation.h core/services/image_upload/image_preparation.cpp
  core/services/image_upload/image_picker.h core/services/image_upload/image_picker.cpp
  core/services/image_upload/image_upload_client.h core/services/image_upload/image_upload_client.cpp
  core/services/image_upload/image_upload_service.h core/services/image_upload/image_upload_service.cpp
  core/services/image_upload/retry_after.h core/services/image_upload/retry_after.cpp
)
list(APPEND PART_QML
  core/services/image_upload/PhotoPickerButton.qml
  core/services/image_upload/CameraCaptureDialog.qml
)
# Resizing and re-encoding run on the thread pool; the camera is watched
# through the media module (app/modules/media).
list(APPEND PART_LIBS Qt6::Concurrent)
