#include "check/folder_rights.h"

#include "platform/platform.h"

namespace {

std::u16string_view GroupName(platform::UserGroup group) {
  switch (group) {
    case platform::UserGroup::kEveryone:
      return u"Everyone（所有人）";
    case platform::UserGroup::kUsers:
      return u"Users（用户）";
    case platform::UserGroup::kAuthenticatedUsers:
      return u"Authenticated Users（经过身份验证的用户）";
    case platform::UserGroup::kInteractive:
      return u"INTERACTIVE（交互式登录的用户）";
    case platform::UserGroup::kGuests:
      return u"Guests（来宾）";
    case platform::UserGroup::kOther:
      break;
  }
  return u"";
}

struct RightName {
  uint32_t right;
  std::u16string_view name;
};

constexpr RightName kRightNames[] = {
    {platform::kRightGenericAll, u"完全控制"},
    {platform::kRightGenericWrite, u"写入"},
    {platform::kRightWriteData, u"新建文件"},
    {platform::kRightAppendData, u"新建文件夹"},
    {platform::kRightDeleteChild, u"删除里面的东西"},
    {platform::kRightDelete, u"删除"},
    {platform::kRightWriteDac, u"更改权限"},
    {platform::kRightWriteOwner, u"取得所有权"},
};

std::u16string DescribeGrant(const platform::AccessRule& rule,
                             uint32_t rights) {
  std::u16string text(GroupName(rule.group));
  text += u"：";
  bool first = true;
  for (const RightName& right : kRightNames) {
    if (!(rule.rights & rights & right.right))
      continue;
    text += first ? u"" : u"、";
    text += right.name;
    first = false;
  }
  if (rule.inherit_only)
    text += u"（只对里面新建的东西）";
  return text;
}

}  // namespace

RightsFinding FindOrdinaryWriters(const char16_t* path, uint32_t rights) {
  RightsFinding finding;
  std::vector<platform::AccessRule> rules;
  bool unrestricted = false;
  finding.readable = platform::ReadAccessRules(path, &rules, &unrestricted);
  if (!finding.readable) {
    finding.error = platform::LastFailureCode();
    return finding;
  }
  if (unrestricted)
    finding.grants.push_back(u"没有访问控制列表：所有人都能做任何事");
  for (const platform::AccessRule& rule : rules) {
    if (rule.allows && rule.group != platform::UserGroup::kOther &&
        (rule.rights & rights))
      finding.grants.push_back(DescribeGrant(rule, rights));
  }
  return finding;
}
