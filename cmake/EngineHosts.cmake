# One cache variable per search engine host. A value must be a bare host
# name: labels of letters, digits and inner hyphens joined by dots.
set(_yz_engine_hosts
  YZ_HOST_BAIDU    "www.baidu.com"       "Host of the 百度 engine"
  YZ_HOST_GOOGLE   "www.google.com"      "Host of the google engine"
  YZ_HOST_WISENUT  "www.wisenut.com"     "Host of the WiseNut engine (shown as WiseUut)"
  YZ_HOST_SINA     "search.sina.com.cn"  "Host of the 新浪 engine"
  YZ_HOST_NETEASE  "search.163.com"      "Host of the 网易 engine"
  YZ_HOST_SOHU     "search.sohu.com"     "Host of the 搜狐 engine"
  YZ_HOST_YAHOO_CN "cn.search.yahoo.com" "Host of the 中文雅虎 engine"
  YZ_HOST_YAHOO    "search.yahoo.com"    "Host of the 雅虎全球 engine"
  YZ_HOST_TIANWANG "e.pku.edu.cn"        "Host of the 天网搜索 engine"
  YZ_HOST_ALEXA    "www.alexa.com"       "Host of the alexa engine"
  YZ_HOST_21CN     "search.21cn.com"     "Host of the 21CN engine"
)

set(_yz_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
while(_yz_engine_hosts)
  list(POP_FRONT _yz_engine_hosts _var _default _doc)
  set(${_var} "${_default}" CACHE STRING "${_doc}")
  string(LENGTH "${${_var}}" _len)
  if(NOT "${${_var}}" MATCHES "^${_yz_label}(\\.${_yz_label})*$" OR _len GREATER 253)
    message(FATAL_ERROR "${_var} must be a bare host name such as www.example.com "
                        "(no scheme, port, path or spaces), not \"${${_var}}\"")
  endif()
endwhile()
