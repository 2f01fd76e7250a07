#include "push/push_listener_thread.h"

#include "push/log_directory.h"
#include "push/push_listener.h"
#include "push/push_message_box_prompt.h"

#include <atomic>

#include <objbase.h>

namespace {

// Set by start-up before the thread starts; read on the listener thread at each Yes.
std::atomic<PushViewerLauncher> viewerLauncher{nullptr};

void LaunchViewerOnYes(const char* address) {
    if (PushViewerLauncher launch = viewerLauncher.load()) {
        launch(address);
    }
}

} // namespace

void SetPushViewerLauncher(PushViewerLauncher launch) {
    viewerLauncher.store(launch);
}

void PushListenerThread(void*) {
    // A Yes starts the viewer through the shell, which may hand the start to extensions that
    // need COM on the calling thread.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    struct ComEnd {
        bool started;
        ~ComEnd() {
            if (started) {
                ::CoUninitialize();
            }
        }
    } comEnd{SUCCEEDED(com)};
    MessageBoxPushPrompt prompt;
    PushThreadSettings settings;
    settings.dayLog = DayLogSettings{LogDirectory, ReadLocalClock};
    settings.listener.prompt = &prompt;
    settings.listener.launchViewer = LaunchViewerOnYes;
    RunPushListenerThread(settings);
}
