# Key material of the loopback deployment, made once per build folder when it is configured:
# a test CA and a server certificate for every loopback download host, the Ed25519 key that
# signs launch documents and the minisign key of updates. Only the public halves and the CA
# file's path are compiled in; the suite reads the private halves from the same folder.
# Never used by the production deployment.
#
# vesk_loopback_material(OUT_DIR dir CORE_API_PORT n DOWNLOAD_PORT n HOSTS host...) also writes the
# generated header (the CA file, the public keys, the connect-to table that sends each host's port
# 443 to the loopback download server) and deployment.json, which tells the suite the same.
function(vesk_loopback_material)
  cmake_parse_arguments(ARG "" "OUT_DIR;CORE_API_PORT;DOWNLOAD_PORT" "HOSTS" ${ARGN})
  set(dir ${ARG_OUT_DIR}/loopback)
  file(MAKE_DIRECTORY ${dir} ${dir}/include/vesk)
  find_program(VESK_OPENSSL openssl REQUIRED)
  find_program(VESK_MINISIGN minisign REQUIRED)
  set(hosts ${ARG_HOSTS})
  if(NOT EXISTS ${dir}/server.pem)
    set(alt "")
    set(i 1)
    foreach(host IN LISTS hosts)
      string(APPEND alt "DNS.${i} = ${host}\n")
      math(EXPR i "${i} + 1")
    endforeach()
    file(WRITE ${dir}/server.ext
      "basicConstraints = CA:FALSE\nkeyUsage = digitalSignature, keyEncipherment\n"
      "extendedKeyUsage = serverAuth\nsubjectAltName = @names\n[names]\n${alt}IP.1 = 127.0.0.1\n")
    set(steps
      "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ca.key"
      "req -x509 -new -key ca.key -sha256 -days 3650 -subj /CN=Wendrel-Vesk-loopback-test-CA -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -out ca.pem"
      "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out server.key"
      "req -new -key server.key -subj /CN=loopback-download-hosts -out server.csr"
      "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -sha256 -extfile server.ext -out server.pem"
      "genpkey -algorithm ED25519 -out launch-document.key")
    foreach(step IN LISTS steps)
      separate_arguments(args UNIX_COMMAND "${step}")
      execute_process(COMMAND ${VESK_OPENSSL} ${args} WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed
        OUTPUT_QUIET ERROR_QUIET)
      if(failed)
        message(FATAL_ERROR "loopback key material: openssl ${step} failed")
      endif()
    endforeach()
    file(REMOVE ${dir}/update.pub ${dir}/update.key)
    execute_process(COMMAND ${VESK_MINISIGN} -G -W -p update.pub -s update.key WORKING_DIRECTORY ${dir}
      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      message(FATAL_ERROR "loopback key material: minisign -G failed")
    endif()
  endif()
  # The raw key is the last 32 bytes of its SubjectPublicKeyInfo.
  execute_process(COMMAND sh -c "'${VESK_OPENSSL}' pkey -in launch-document.key -pubout -outform DER | tail -c 32 | base64 -w0"
    WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE launch_key OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND base64 -w0 update.pub WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE update_key OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(LENGTH "${launch_key}" launch_key_length)
  if(NOT launch_key_length EQUAL 44)
    message(FATAL_ERROR "loopback key material: the launch-document key is not 32 bytes")
  endif()
  set(connect_to "")
  set(host_json "")
  foreach(host IN LISTS hosts)
    string(APPEND connect_to "    \"${host}:443:127.0.0.1:${ARG_DOWNLOAD_PORT}\",\n")
    string(APPEND host_json "\"${host}\",")
  endforeach()
  string(REGEX REPLACE ",$" "" host_json "${host_json}")
  list(LENGTH hosts host_count)
  file(CONFIGURE OUTPUT ${dir}/include/vesk/loopback_material.hpp CONTENT [=[
#pragma once
// Generated when the loopback build folder was configured; tests only.
#include <array>
#include <string_view>
namespace vesk::loopback {
inline constexpr std::string_view core_api_origin = "http://127.0.0.1:@ARG_CORE_API_PORT@";
inline constexpr std::array<std::string_view, @host_count@> connect_to = {
@connect_to@};
inline constexpr std::string_view ca_file = "@dir@/ca.pem";
inline constexpr std::string_view launch_document_key = "@launch_key@";
inline constexpr std::string_view updater_pubkey = "@update_key@";
}  // namespace vesk::loopback
]=] @ONLY)
  file(CONFIGURE OUTPUT ${dir}/deployment.json CONTENT [=[
{
  "coreApiOrigin": "http://127.0.0.1:@ARG_CORE_API_PORT@",
  "coreApiPort": @ARG_CORE_API_PORT@,
  "downloadPort": @ARG_DOWNLOAD_PORT@,
  "hosts": [@host_json@],
  "folder": "@dir@"
}
]=] @ONLY)
endfunction()
