/* Drives KWin's own pointer through its fake-input protocol, as a test
 * stands in for a user's mouse on a Wayland session. One connection for
 * the whole run; commands on stdin, one a line, each answered "ok" on
 * stdout once the compositor has taken it (or "error ..." and no answer
 * for a line it cannot read):
 *   move X Y          the pointer to screen point X, Y
 *   button N press    X button N (1 left, 2 middle, 3 right) goes down
 *   button N release  and up again
 */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static int linux_button(int x_button)
{
    switch (x_button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return -1;
    }
}

/* Runs one command line; returns 0 when it was sent. */
static int run(const char *line)
{
    double x, y;
    int button;
    char state[16];
    if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                        wl_fixed_from_double(y));
        return 0;
    }
    if (sscanf(line, "button %d %15s", &button, state) == 2 && linux_button(button) >= 0
        && (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
        org_kde_kwin_fake_input_button(fake_input, (uint32_t)linux_button(button),
                                       strcmp(state, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                   : WL_POINTER_BUTTON_STATE_RELEASED);
        return 0;
    }
    return -1;
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake-pointer: no Wayland display (WAYLAND_DISPLAY)\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake-pointer: the compositor offers no org_kde_kwin_fake_input (version 3)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "yanzhou-search tests", "the tests' pointer");
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "fake-pointer: the compositor closed the connection\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("ready\n");

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        if (run(line) != 0) {
            printf("error: cannot read \"%.*s\"\n", (int)strcspn(line, "\n"), line);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "fake-pointer: the compositor closed the connection\n");
            return 1;
        }
        printf("ok\n");
    }
    wl_display_disconnect(display);
    return 0;
}
