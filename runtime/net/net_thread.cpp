// POSIX threads and mutexes for the network transports.
#include "runtime/net/net_thread.h"

#include <cstdio>
#include <cstring>

bool gb_net_thread_start(GBNetThread* thread, const char* tag, void* (*body)(void*))
{
    const int err = pthread_create(&thread->thread, nullptr, body, nullptr);
    // pthread_create returns its error code instead of setting errno, so strerror gets err.
    thread->started = err == 0;
    if (err != 0)
        fprintf(stderr, "[%s] pthread_create failed: %s\n", tag, strerror(err));
    return thread->started;
}

void gb_net_thread_join(GBNetThread* thread)
{
    if (thread->started)
        pthread_join(thread->thread, nullptr);
    // Cleared so that a second call does nothing; joining the same thread twice is undefined.
    thread->started = false;
}

void gb_net_lock(GBNetMutex* mutex) { pthread_mutex_lock(&mutex->mutex); }

void gb_net_unlock(GBNetMutex* mutex) { pthread_mutex_unlock(&mutex->mutex); }
