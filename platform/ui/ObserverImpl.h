/*
 * Implements a two-way link in which each side holds plain pointers to the other and neither owns
 * it. Links are made and cut through the observer: AddReceiver and RemoveReceiver change its own
 * list first and then tell the receiver, whose AddObserver and RemoveObserver only update their
 * own list. Broadcast and Notify both walk a copy of the receiver list and return the last answer.
 */
#pragma once
// The observer and receiver pair: an observer broadcasts a parameter to the receivers added to
// it. Links go both ways, so a receiver that goes away leaves every observer it was added to,
// and an observer that goes away leaves its receivers. UI thread only.

#include <algorithm>
#include <vector>

namespace platform::ui {

template <typename ReturnT, typename ParamT>
class ReceiverImplBase;

template <typename ReturnT, typename ParamT>
class ObserverImplBase {
public:
    virtual ~ObserverImplBase() = default;
    virtual void AddReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) = 0;
    virtual void RemoveReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) = 0;
    virtual ReturnT Broadcast(ParamT param) = 0;
    virtual ReturnT Notify(ParamT param) = 0;
};

template <typename ReturnT, typename ParamT>
class ReceiverImplBase {
public:
    virtual ~ReceiverImplBase() = default;
    virtual void AddObserver(ObserverImplBase<ReturnT, ParamT>* observer) = 0;
    virtual void RemoveObserver(ObserverImplBase<ReturnT, ParamT>* observer) = 0;
    virtual ReturnT Receive(ParamT param) = 0;
    virtual ReturnT Respond(ParamT param, ObserverImplBase<ReturnT, ParamT>* observer) = 0;
};

template <typename ReturnT, typename ParamT>
class ObserverImpl : public ObserverImplBase<ReturnT, ParamT> {
public:
    ObserverImpl() = default;
    ObserverImpl(const ObserverImpl&) = delete;
    ObserverImpl& operator=(const ObserverImpl&) = delete;
    ~ObserverImpl() override {
        // The list is copied and emptied before the receivers are told, so a receiver that answers
        // by calling RemoveReceiver finds nothing to remove, and the loop does not run over a
        // changing vector.
        const auto receivers = receivers_;
        receivers_.clear();
        for (auto* receiver : receivers) {
            receiver->RemoveObserver(this);
        }
    }

    void AddReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) override {
        // A duplicate returns before AddObserver, so both sides hold a link once and a broadcast
        // reaches a receiver once.
        if (!receiver ||
            std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end()) {
            return;
        }
        receivers_.push_back(receiver);
        receiver->AddObserver(this);
    }

    void RemoveReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) override {
        auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
        if (it == receivers_.end()) {
            return;
        }
        // The entry is erased before the receiver is told, because the iterator is valid only
        // while the vector is unchanged, and a nested call for the same receiver then stops at the
        // search.
        receivers_.erase(it);
        receiver->RemoveObserver(this);
    }

    // Every receiver's Receive, in the order they were added; the last answer is returned.
    ReturnT Broadcast(ParamT param) override {
        // With no receivers this value-initialised result is what the caller gets, for example 0
        // for int. ReturnT therefore has to be default-constructible and assignable, and cannot be
        // void.
        ReturnT result{};
        const auto receivers = receivers_;
        for (auto* receiver : receivers) {
            // Receive may remove receivers, so each one in the copy is looked up in the live list
            // before it is called.
            if (std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end()) {
                result = receiver->Receive(param);
            }
        }
        return result;
    }

    ReturnT Notify(ParamT param) override {
        ReturnT result{};
        const auto receivers = receivers_;
        for (auto* receiver : receivers) {
            // Unlike Broadcast, this passes the observer along, so a receiver added to several
            // observers can override Respond to tell which one is calling.
            result = receiver->Respond(param, this);
        }
        return result;
    }

    size_t ReceiverCount() const { return receivers_.size(); }

private:
    std::vector<ReceiverImplBase<ReturnT, ParamT>*> receivers_;
};

template <typename ReturnT, typename ParamT>
class ReceiverImpl : public ReceiverImplBase<ReturnT, ParamT> {
public:
    ReceiverImpl() = default;
    ReceiverImpl(const ReceiverImpl&) = delete;
    ReceiverImpl& operator=(const ReceiverImpl&) = delete;
    ~ReceiverImpl() override {
        // RemoveReceiver calls back into RemoveObserver on this object, which erases from
        // observers_. Walking a copy keeps that callback from invalidating the loop.
        const auto observers = observers_;
        observers_.clear();
        for (auto* observer : observers) {
            observer->RemoveReceiver(this);
        }
    }

    // Records only this side of the link. Calling it directly does not make the observer broadcast
    // here; AddReceiver on the observer does both sides.
    void AddObserver(ObserverImplBase<ReturnT, ParamT>* observer) override {
        if (observer &&
            std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
            observers_.push_back(observer);
        }
    }

    void RemoveObserver(ObserverImplBase<ReturnT, ParamT>* observer) override {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                         observers_.end());
    }

    ReturnT Respond(ParamT param, ObserverImplBase<ReturnT, ParamT>*) override {
        return this->Receive(param);
    }

private:
    std::vector<ObserverImplBase<ReturnT, ParamT>*> observers_;
};

}  // namespace platform::ui
