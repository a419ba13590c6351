#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace Engine
{

// Runs work on a worker thread and hands back its future. A web page has one thread only: there the work
// runs at once, and the future is ready when this returns (callers poll it, so they see no difference but
// the time the call takes).
template <class Work>
std::future<std::invoke_result_t<Work>> RunInBackground(Work&& work)
{
#ifdef __EMSCRIPTEN__
    using Result = std::invoke_result_t<Work>;
    std::promise<Result> promise;
    try
    {
        if constexpr (std::is_void_v<Result>)
        {
            work();
            promise.set_value();
        }
        else
        {
            promise.set_value(work());
        }
    }
    catch (...)
    {
        promise.set_exception(std::current_exception());
    }
    return promise.get_future();
#else
    return std::async(std::launch::async, std::forward<Work>(work));
#endif
}

} // namespace Engine
