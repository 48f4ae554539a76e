/*
 * Builds the rows a dashboard shows for one tweak group. The group id text is parsed, the views of
 * the group's registry items are gathered, and views for work done elsewhere are appended, with
 * repeats dropped along the way. Each view then becomes a row that gets its tweak key by looking
 * the view up among the group's keyed items, and a reason when the device facts fail its
 * requirement. Nothing here applies a tweak or keeps state between calls.
 */
#include "engine/tweaks/groups/group_tweaks.hpp"

#include "engine/device/device_facts.hpp"
#include "engine/tweaks/groups/adapter.hpp"
#include "engine/tweaks/groups/apps.hpp"
#include "engine/tweaks/groups/debloat.hpp"
#include "engine/tweaks/groups/gpu.hpp"
#include "engine/tweaks/groups/group_table.hpp"
#include "engine/tweaks/groups/group_texts.hpp"
#include "engine/tweaks/groups/power_plans.hpp"

namespace tarvex::engine {
namespace {

namespace views_texts = group_texts::views;

ItemView display(const char* title, const char* note, const char* section, const char* section_title) {
  return ItemView{NoRequirement{}, title, note, section, section_title, Impact::Moderate};
}

// Work that is no registry item of its group: no requirement, no key, and
// not switched off one by one.
std::vector<ItemView> display_items(GroupId id) {
  switch (id) {
    case GroupId::timer:
      return {display(views_texts::timer_title, views_texts::timer_note, "precision", views_texts::section_precision)};
    case GroupId::islc:
      return {display(views_texts::islc_title, views_texts::islc_note, "memory", views_texts::section_memory)};
    case GroupId::game_mode:
      return {display(views_texts::priority_title, views_texts::priority_note, "game_mode", views_texts::section_game_mode)};
    case GroupId::power:
      return power_display_items();
    case GroupId::network:
      return {
          display(views_texts::qos_title, views_texts::qos_note, "qos", views_texts::section_qos),
          display(views_texts::nagle_title, views_texts::nagle_note, "latency", views_texts::section_latency),
          display(views_texts::ack_title, views_texts::ack_note, "latency", views_texts::section_latency),
      };
    case GroupId::storage:
      return {
          display(group_texts::storage::prefetch_title, group_texts::storage::prefetch_note, "media",
                  group_texts::storage::section_media),
          display(group_texts::storage::trim_title, group_texts::storage::trim_note, "media",
                  group_texts::storage::section_media),
      };
    case GroupId::gpu: {
      std::vector<ItemView> views;
      for (const GpuVendorKey& key : GPU_VENDOR_KEYS) views.push_back(key.view);
      return views;
    }
    case GroupId::peripheral:
      return {display(views_texts::usb_title, views_texts::usb_note, "usb_power", views_texts::section_usb_power)};
    case GroupId::services:
      return {
          display(views_texts::sysmain_title, views_texts::sysmain_note, "background", views_texts::section_background),
          display(views_texts::wsearch_title, views_texts::wsearch_note, "search", views_texts::section_search),
          display(views_texts::diagtrack_title, views_texts::diagtrack_note, "telemetry", views_texts::section_telemetry),
      };
    case GroupId::debloat: {
      std::vector<ItemView> views;
      for (const DebloatTask& task : DEBLOAT_TASKS) {
        // A task for which no view is found adds no row, so the list can be shorter than
        // DEBLOAT_TASKS.
        if (auto view = debloat_task_view(task.path)) views.push_back(*view);
      }
      return views;
    }
    case GroupId::adapter:
      return adapter_display_items();
    case GroupId::apps:
      return apps_display_items();
    case GroupId::bios_tuner:
      // Has registry items only; the empty list below adds nothing after them.
      break;
  }
  return {};
}

}  // namespace

std::vector<ItemView> item_views(std::string_view group_id) {
  const auto id = parse_group_id(group_id);
  if (!id) return {};
  std::vector<ItemView> views;
  for (const RegTweak& item : gathered_items(group_row(*id))) {
    // Items that share one view, such as the same tweak met again in a profile, collapse into the
    // row of the first.
    if (!view_in(views, item.view())) views.push_back(item.view());
  }
  for (const ItemView& view : display_items(*id)) {
    // Registry views are already in the list, so a display view equal to one of them is dropped
    // and the keyed row stays.
    if (!view_in(views, view)) views.push_back(view);
  }
  return views;
}

std::vector<TweakView> group_tweaks(Host& host, std::string_view group_id) {
  return group_tweaks(group_id, device_facts(host));
}

std::vector<TweakView> group_tweaks(std::string_view group_id, const DeviceFacts& facts) {
  const auto keys = item_keys(group_id);
  std::vector<TweakView> rows;
  for (const ItemView& view : item_views(group_id)) {
    // The row holds string views, not copies, so the texts must outlive it.
    TweakView row{view.requirement, view.title_fa, view.note_fa, view.section, view.section_title, view.impact,
                  std::nullopt,     std::nullopt,  true};
    // Without a requirement the check is skipped and the reason stays empty, which makes the row
    // available.
    if (has_requirement(view.requirement)) row.reason = check_requirement(view.requirement, facts);
    row.available = !row.reason;
    for (const auto& [keyed_view, key] : keys) {
      // The view is the only link between a row and its key. If several keys carry an equal view,
      // the first one wins; a display view matches none and its key stays absent.
      if (keyed_view != view) continue;
      row.key = key;
      break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tarvex::engine
