# Two cache variables per search engine: its host, and next to it the scheme
# its addresses use. A host must be a bare host name: labels of letters,
# digits and inner hyphens joined by dots. The scheme is https unless an
# engine's host only speaks http.
set(_yz_engines
  BAIDU    "www.baidu.com"       "百度"
  GOOGLE   "www.google.com"      "google"
  WISENUT  "www.wisenut.com"     "WiseNut (shown as WiseUut)"
  SINA     "search.sina.com.cn"  "新浪"
  NETEASE  "search.163.com"      "网易"
  SOHU     "search.sohu.com"     "搜狐"
  YAHOO_CN "cn.search.yahoo.com" "中文雅虎"
  YAHOO    "search.yahoo.com"    "雅虎全球"
  TIANWANG "e.pku.edu.cn"        "天网搜索"
  ALEXA    "www.alexa.com"       "alexa"
  21CN     "search.21cn.com"     "21CN"
)

set(_yz_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
while(_yz_engines)
  list(POP_FRONT _yz_engines _name _host _shown)
  set(_var YZ_HOST_${_name})
  set(${_var} "${_host}" CACHE STRING "Host of the ${_shown} engine")
  string(LENGTH "${${_var}}" _len)
  if(NOT "${${_var}}" MATCHES "^${_yz_label}(\\.${_yz_label})*$" OR _len GREATER 253)
    message(FATAL_ERROR "${_var} must be a bare host name such as www.example.com "
                        "(no scheme, port, path or spaces), not \"${${_var}}\"")
  endif()
  set(_var YZ_SCHEME_${_name})
  set(${_var} "https" CACHE STRING "Scheme of the ${_shown} engine's addresses (https or http)")
  set_property(CACHE ${_var} PROPERTY STRINGS https http)
  if(NOT "${${_var}}" MATCHES "^https?$")
    message(FATAL_ERROR "${_var} must be https or http, not \"${${_var}}\"")
  endif()
endwhile()
