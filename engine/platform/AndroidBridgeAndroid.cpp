// The Android side of the bridge: JNI calls into the current activity, Android's Intent and the
// app's helper class. Any failure (no activity, a missing class or method, a Java exception) ends
// the call quietly.
#ifdef __ANDROID__

#include "engine/platform/AndroidBridge.h"

#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>


namespace Tilora::Engine {

namespace {

// Local references made inside one bridge call, freed when it ends.
class JniScope {
 public:
  // Every JNI helper here works inside one of these scopes. If the frame cannot be pushed, the
  // pending exception is cleared and env becomes null, so the destructor does not pop a frame that
  // was never pushed.
  JniScope() : env(static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv())) {
    if (env && env->PushLocalFrame(32) != 0) {
      env->ExceptionClear();
      env = nullptr;
    }
  }
  ~JniScope() {
    // Frees every local reference made since the constructor. Objects returned by the helpers
    // below are therefore valid only while the caller's scope lives, and must not be stored.
    if (env) env->PopLocalFrame(nullptr);
  }
  JniScope(const JniScope&) = delete;
  JniScope& operator=(const JniScope&) = delete;

  // False (and the exception cleared) when the last Java call threw.
  bool ok() {
    // A null env also reads as failure. Clearing matters because most JNI functions must not be
    // called while an exception is pending.
    if (!env) return false;
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      return false;
    }
    return true;
  }

  JNIEnv* env;
};

jobject Activity(JniScope& j) {
  if (!j.env) return nullptr;
  // SDL hands back a new local reference, which the scope's frame releases.
  jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
  return j.ok() ? activity : nullptr;
}

jobject ApplicationContext(JniScope& j, jobject activity) {
  // Accepts the null that Activity returns on failure, so callers can chain the two and test only
  // the final result. A non-null activity also implies a non-null env.
  if (!activity) return nullptr;
  jclass cls = j.env->GetObjectClass(activity);
  jmethodID m = j.env->GetMethodID(cls, "getApplicationContext", "()Landroid/content/Context;");
  if (!j.ok() || !m) return nullptr;
  jobject ctx = j.env->CallObjectMethod(activity, m);
  return j.ok() ? ctx : nullptr;
}

// The helper class, through the activity's class loader: a native thread's FindClass only sees
// the system's classes.
jclass HelperClass(JniScope& j, jobject activity) {
  if (!activity) return nullptr;
  jclass actCls = j.env->GetObjectClass(activity);
  jmethodID getLoader = j.env->GetMethodID(actCls, "getClassLoader", "()Ljava/lang/ClassLoader;");
  if (!j.ok() || !getLoader) return nullptr;
  // The activity's loader knows the app's own classes, so the helper is looked up through it and
  // not through FindClass.
  jobject loader = j.env->CallObjectMethod(activity, getLoader);
  if (!j.ok() || !loader) return nullptr;
  // FindClass is enough for this one, since ClassLoader is a system class.
  jclass loaderCls = j.env->FindClass("java/lang/ClassLoader");
  if (!j.ok() || !loaderCls) return nullptr;
  jmethodID loadClass = j.env->GetMethodID(loaderCls, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  if (!j.ok() || !loadClass) return nullptr;
  // loadClass takes the dotted name, as HELPER_CLASS has it, while FindClass wants slashes.
  jstring name = j.env->NewStringUTF(AndroidBridge::HELPER_CLASS);
  if (!j.ok() || !name) return nullptr;
  jobject cls = j.env->CallObjectMethod(loader, loadClass, name);
  return j.ok() ? static_cast<jclass>(cls) : nullptr;
}

// Reads a static String field such as Intent.ACTION_SEND, so the constant's value comes from the
// platform. Null means the field is missing or the read failed.
jobject StaticString(JniScope& j, jclass cls, const char* field) {
  jfieldID f = j.env->GetStaticFieldID(cls, field, "Ljava/lang/String;");
  if (!j.ok() || !f) return nullptr;
  jobject v = j.env->GetStaticObjectField(cls, f);
  return j.ok() ? v : nullptr;
}

// AppUtil.<method>(context[, message]).
void CallHelper(const char* method, const std::string* message) {
  // A null `message` selects the Java method that takes only a context, otherwise the one that
  // takes a context and a string. The signature is part of the lookup, so a helper method with
  // other parameters or a non-void return is not found and the call does nothing.
  JniScope j;
  jobject activity = Activity(j);
  jobject ctx = ApplicationContext(j, activity);
  jclass helper = HelperClass(j, activity);
  // One test covers the whole chain: without an activity both are null.
  if (!ctx || !helper) return;
  if (message) {
    jmethodID m = j.env->GetStaticMethodID(helper, method, "(Landroid/content/Context;Ljava/lang/String;)V");
    if (!j.ok() || !m) return;
    jstring msg = j.env->NewStringUTF(message->c_str());
    if (!j.ok() || !msg) return;
    j.env->CallStaticVoidMethod(helper, m, ctx, msg);
  } else {
    jmethodID m = j.env->GetStaticMethodID(helper, method, "(Landroid/content/Context;)V");
    if (!j.ok() || !m) return;
    j.env->CallStaticVoidMethod(helper, m, ctx);
  }
  // Clears an exception thrown by the helper method, so it is not left pending for the next JNI
  // call on this thread.
  j.ok();
}

}  // namespace

// Asks the application context for the name, and gives an empty string on any failure.
// StorePageUrl then returns nothing, because an empty name fails IsPackageName.
std::string AndroidBridge::PackageName() {
  JniScope j;
  jobject ctx = ApplicationContext(j, Activity(j));
  if (!ctx) return {};
  jclass cls = j.env->GetObjectClass(ctx);
  jmethodID m = j.env->GetMethodID(cls, "getPackageName", "()Ljava/lang/String;");
  if (!j.ok() || !m) return {};
  auto name = static_cast<jstring>(j.env->CallObjectMethod(ctx, m));
  if (!j.ok() || !name) return {};
  const char* chars = j.env->GetStringUTFChars(name, nullptr);
  if (!chars) {
    j.ok();
    return {};
  }
  // Copied before the release, since the characters belong to the JVM and the pointer is invalid
  // afterwards.
  std::string out = chars;
  j.env->ReleaseStringUTFChars(name, chars);
  return out;
}

void AndroidBridge::Share(const ShareRequest& request) {
  // Comes before any JNI work, so the request is recorded even when there is no activity.
  RecordShare(request);
  JniScope j;
  jobject activity = Activity(j);
  if (!activity) return;
  JNIEnv* env = j.env;
  jclass intentCls = env->FindClass("android/content/Intent");
  if (!j.ok() || !intentCls) return;
  jmethodID ctor = env->GetMethodID(intentCls, "<init>", "()V");
  jmethodID setAction = env->GetMethodID(intentCls, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;");
  jmethodID setType = env->GetMethodID(intentCls, "setType", "(Ljava/lang/String;)Landroid/content/Intent;");
  // Intent has many putExtra overloads. This signature picks the one taking a String key and a
  // String value.
  jmethodID putExtra =
      env->GetMethodID(intentCls, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");
  jmethodID createChooser = env->GetStaticMethodID(intentCls, "createChooser",
                                                   "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;");
  // All the methods are resolved before an Intent is built, so a failed lookup ends the call with
  // nothing started.
  if (!j.ok() || !ctor || !setAction || !setType || !putExtra || !createChooser) return;
  jobject actionSend = StaticString(j, intentCls, "ACTION_SEND");
  jobject extraSubject = StaticString(j, intentCls, "EXTRA_SUBJECT");
  jobject extraText = StaticString(j, intentCls, "EXTRA_TEXT");
  if (!actionSend || !extraSubject || !extraText) return;

  jobject intent = env->NewObject(intentCls, ctor);
  if (!j.ok() || !intent) return;
  jstring type = env->NewStringUTF(request.type.c_str());
  jstring subject = env->NewStringUTF(request.subject.c_str());
  jstring text = env->NewStringUTF(request.text.c_str());
  jstring title = env->NewStringUTF(request.title.c_str());
  if (!j.ok() || !type || !subject || !text || !title) return;
  // The setters return the same Intent for chaining. The results are ignored here, and the extra
  // local references go with the frame.
  env->CallObjectMethod(intent, setAction, actionSend);
  if (!j.ok()) return;
  env->CallObjectMethod(intent, setType, type);
  if (!j.ok()) return;
  env->CallObjectMethod(intent, putExtra, extraSubject, subject);
  if (!j.ok()) return;
  env->CallObjectMethod(intent, putExtra, extraText, text);
  if (!j.ok()) return;
  // Wraps the send intent in a second Intent that shows the chooser under `title`. That outer one
  // is what gets started.
  jobject chooser = env->CallStaticObjectMethod(intentCls, createChooser, intent, title);
  if (!j.ok() || !chooser) return;

  jclass actCls = env->GetObjectClass(activity);
  jmethodID startActivity = env->GetMethodID(actCls, "startActivity", "(Landroid/content/Intent;)V");
  if (!j.ok() || !startActivity) return;
  // Started from the activity and not the application context, which would need the new-task flag.
  env->CallVoidMethod(activity, startActivity, chooser);
  // startActivity can throw, and the exception is cleared here so that the share just ends.
  j.ok();
}

// The names passed here and below must match static methods of the helper class exactly. They are
// looked up at run time, so a rename on the Java side shows up as a call that does nothing, not as
// a build error.
void AndroidBridge::OpenAppStoreMarket() { CallHelper("openAppStoreMarket", nullptr); }

void AndroidBridge::ShowShortToast(const std::string& message) { CallHelper("showShortToast", &message); }

void AndroidBridge::ShowLongToast(const std::string& message) { CallHelper("showLongToast", &message); }

}  // namespace Tilora::Engine

#endif  // __ANDROID__
