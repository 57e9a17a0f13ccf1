#pragma once

#include <vector>

#include "platform/types.h"

// An object with a name and an owner; the owner destroys what it owns.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const String& Name() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }
    TComponent* FindComponent(const String& name) const;
    // The class name as the layout descriptions write it.
    virtual String ClassName() const = 0;

  private:
    String name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};
