# Product settings shared by the back end and the page: product.json at the
# top of the tree. The page imports the file; the back end gets it as the
# generated header <tarvex/product_settings.hpp>.

set(TARVEX_PRODUCT_FILE ${CMAKE_SOURCE_DIR}/product.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARVEX_PRODUCT_FILE})
file(READ ${TARVEX_PRODUCT_FILE} tarvex_product_json)
string(JSON TARVEX_SUPPORT_CHAT_HANDLE GET "${tarvex_product_json}" support_chat_handle)
# A Telegram handle: "@" and 5 to 32 letters, digits or underscores. Checked
# here so the text can stand in a C++ literal unescaped.
if(NOT TARVEX_SUPPORT_CHAT_HANDLE MATCHES "^@[A-Za-z0-9_][A-Za-z0-9_][A-Za-z0-9_][A-Za-z0-9_][A-Za-z0-9_]+$")
  message(FATAL_ERROR "product.json: support_chat_handle is not a Telegram handle: ${TARVEX_SUPPORT_CHAT_HANDLE}")
endif()
set(TARVEX_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/product_settings.hpp.in
               ${TARVEX_GENERATED_INCLUDE_DIR}/tarvex/product_settings.hpp @ONLY)
