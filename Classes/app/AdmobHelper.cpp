/*
 * Forwards each advertisement request to the host activity through HostBridge, and changes the
 * shared flag only when the call reports success.
 */
#include "app/AdmobHelper.h"

#include "app/HostBridge.h"

#ifndef QUILLANE_HOST_ACTIVITY_CLASS
#define QUILLANE_HOST_ACTIVITY_CLASS "org/quillane/app/AppActivity"
#endif

const char* AppActivityClassName = QUILLANE_HOST_ACTIVITY_CLASS;

// Starts true, before any request has been made.
bool AdmobHelper::isAdShowing = true;

void AdmobHelper::showAd() {
    if (HostBridge::call(AppActivityClassName, "showAd", "()V")) isAdShowing = true;
}

void AdmobHelper::hideAd() {
    if (HostBridge::call(AppActivityClassName, "hideAd", "()V")) isAdShowing = false;
}

void AdmobHelper::showFullAd() {
    if (HostBridge::call(AppActivityClassName, "showFullAd", "()V")) isAdShowing = true;
}
